/*
 * Tests SysfsPortTree, which presents a sysfs root and a /dev root as the key tree that
 * FindBluetoothPortName searches. The way down to kBluetoothDeviceBranch exists as empty keys. The
 * branch lists the rfcomm TTYs that have an address file, and each one is a key holding its
 * Address and its PortName under the /dev root. The fixture builds both roots inside a temporary
 * folder, and Tree passes them in explicitly.
 */
#include "link/sysfs_port_tree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace korva {
namespace {

const std::string kBranch = kBluetoothDeviceBranch;

// A sysfs and a /dev in a temporary folder; like the kernel's, each TTY class entry is a link to its
// device folder.
class SysfsPortTreeTest : public testing::Test {
 protected:
  void AddTty(const QString& name, const QByteArray& address) {
    AddTtyWithoutAddress(name);
    // The address file lives in the device folder, reached here through the class link.
    QFile file(Sysfs() + "/devices/virtual/tty/" + name + "/address");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(address);
  }

  void AddTtyWithoutAddress(const QString& name) {
    const QString device = Sysfs() + "/devices/virtual/tty/" + name;
    ASSERT_TRUE(QDir().mkpath(device));
    ASSERT_TRUE(QDir().mkpath(Sysfs() + "/class/tty"));
    ASSERT_TRUE(QFile::link(device, Sysfs() + "/class/tty/" + name));
  }

  QString Sysfs() const { return root.filePath("sys"); }
  std::string Dev() const { return root.filePath("dev").toStdString(); }
  SysfsPortTree Tree() const { return SysfsPortTree(Sysfs().toStdString(), Dev()); }

  QTemporaryDir root;
};

TEST_F(SysfsPortTreeTest, FindsThePortOfTheBoundAddress) {
  // The addresses are written in lower case with colons and a newline, yet the lookup matches them
  // against plain upper-case text.
  AddTty("rfcomm0", "11:22:33:44:55:66\n");
  AddTty("rfcomm1", "ab:cd:ef:12:34:56\n");
  SysfsPortTree tree = Tree();

  std::string portName;
  EXPECT_TRUE(FindBluetoothPortName(tree, "ABCDEF123456", portName));
  EXPECT_EQ(portName, Dev() + "/rfcomm1");
  EXPECT_TRUE(FindBluetoothPortName(tree, "112233445566", portName));
  EXPECT_EQ(portName, Dev() + "/rfcomm0");
  EXPECT_FALSE(FindBluetoothPortName(tree, "665544332211", portName));
}

TEST_F(SysfsPortTreeTest, ListsTheBoundRfcommTtysInNameOrder) {
  AddTty("rfcomm2", "00:00:00:00:00:02\n");
  AddTty("rfcomm0", "00:00:00:00:00:00\n");
  AddTty("rfcomm10", "00:00:00:00:00:10\n");
  AddTty("ttyS0", "00:00:00:00:00:99\n");
  AddTtyWithoutAddress("rfcomm5");

  const std::optional<RegistryKey> branch = Tree().OpenKey(kBranch);
  ASSERT_TRUE(branch.has_value());
  EXPECT_TRUE(branch->Values.empty());
  // Plain string order puts rfcomm10 before rfcomm2. ttyS0 is left out because it is not an rfcomm
  // TTY, and rfcomm5 because it has no address file.
  EXPECT_EQ(branch->SubkeyNames, (std::vector<std::string>{"rfcomm0", "rfcomm10", "rfcomm2"}));
}

TEST_F(SysfsPortTreeTest, PresentsATtyAsItsAddressAndDeviceNode) {
  AddTty("rfcomm1", "ab:cd:ef:12:34:56\n");
  const std::optional<RegistryKey> key = Tree().OpenKey(kBranch + "\\rfcomm1");
  ASSERT_TRUE(key.has_value());
  ASSERT_EQ(key->Values.size(), 2u);
  EXPECT_EQ(key->Values[0].Name, "Address");
  EXPECT_EQ(key->Values[0].Type, RegistryValue::Kind::String);
  // The colons and the newline are dropped and the case is kept.
  EXPECT_EQ(key->Values[0].Data, "abcdef123456");
  EXPECT_EQ(key->Values[1].Name, "PortName");
  EXPECT_EQ(key->Values[1].Type, RegistryValue::Kind::String);
  EXPECT_EQ(key->Values[1].Data, Dev() + "/rfcomm1");
  EXPECT_TRUE(key->SubkeyNames.empty());
}

TEST_F(SysfsPortTreeTest, TheWayDownToTheBranchExistsAndNothingElse) {
  AddTty("rfcomm0", "00:00:00:00:00:00\n");
  AddTty("ttyS0", "00:00:00:00:00:99\n");
  AddTtyWithoutAddress("rfcomm5");
  SysfsPortTree tree = Tree();

  // Each level above the branch holds no values and lists only the next name down.
  const std::pair<std::string, std::string> wayDown[] = {
      {"SYSTEM", "CurrentControlSet"},
      {"SYSTEM\\CurrentControlSet", "Enum"},
      {"SYSTEM\\CurrentControlSet\\Enum", "BTHENUM"},
  };
  for (const auto& [path, subkey] : wayDown) {
    const std::optional<RegistryKey> key = tree.OpenKey(path);
    ASSERT_TRUE(key.has_value()) << path;
    EXPECT_TRUE(key->Values.empty());
    EXPECT_EQ(key->SubkeyNames, std::vector<std::string>{subkey});
  }
  for (const std::string& path :
       {std::string(), std::string("SOFTWARE"), std::string("SYSTEM\\Current"), kBranch + "X",
        kBranch + "\\rfcomm5", kBranch + "\\ttyS0", kBranch + "\\rfcomm0\\more", kBranch + "\\"}) {
    EXPECT_FALSE(tree.OpenKey(path).has_value()) << path;
  }
}

TEST_F(SysfsPortTreeTest, WithoutATtyClassTheBranchIsEmpty) {
  SysfsPortTree tree = Tree();
  // With no class/tty folder the branch still opens, only empty, so the lookup simply returns
  // false.
  const std::optional<RegistryKey> branch = tree.OpenKey(kBranch);
  ASSERT_TRUE(branch.has_value());
  EXPECT_TRUE(branch->SubkeyNames.empty());
  std::string portName;
  EXPECT_FALSE(FindBluetoothPortName(tree, "ABCDEF123456", portName));
}

TEST_F(SysfsPortTreeTest, TakesItsRootsFromTheEnvironmentWhenMade) {
  AddTty("rfcomm3", "ab:cd:ef:12:34:56\n");
  qputenv("KORVA_TAV_SYSFS_ROOT", Sysfs().toUtf8());
  qputenv("KORVA_TAV_DEV_ROOT", QByteArray::fromStdString(Dev()));
  SysfsPortTree tree;
  // The variables are unset before the lookup, so finding rfcomm3 shows that the roots were taken
  // when the tree was made.
  qunsetenv("KORVA_TAV_SYSFS_ROOT");
  qunsetenv("KORVA_TAV_DEV_ROOT");

  std::string portName;
  EXPECT_TRUE(FindBluetoothPortName(tree, "ABCDEF123456", portName));
  EXPECT_EQ(portName, Dev() + "/rfcomm3");
}

}  // namespace
}  // namespace korva
