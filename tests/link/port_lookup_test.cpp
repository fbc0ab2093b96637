/*
 * Tests the text match, the recursive key search and the Bluetooth port lookup over MemoryKeyTree,
 * an in-memory tree of keys that each hold typed values and subkey names. Text, Expandable and
 * Other build values of the three kinds, and the cases show which kinds each function looks at.
 * SearchRegistry appends to the caller's vector, which Search seeds with "earlier" to show that
 * nothing already there is replaced. Port lookup cases lay their keys out as key0, key1, ... under
 * kBluetoothDeviceBranch.
 */
#include "link/port_lookup.h"

#include <gtest/gtest.h>

#include "tests/testkit/bluetooth_fakes.h"

namespace korva {
namespace {

using Kind = RegistryValue::Kind;
using testkit::MemoryKeyTree;

RegistryValue Text(std::string name, std::string data) {
  return {std::move(name), Kind::String, std::move(data)};
}
RegistryValue Expandable(std::string name, std::string data) {
  return {std::move(name), Kind::ExpandableString, std::move(data)};
}
RegistryValue Other(std::string name, std::string data) {
  return {std::move(name), Kind::Other, std::move(data)};
}

TEST(ContainsTextTest, IgnoresTheCaseOfAsciiLettersOnly) {
  // Only A to Z fold: "[" and "{", or "@" and "`", differ by the same bit as letter case yet do
  // not match, and neither do the two non-ASCII byte pairs. An empty needle matches nothing, not
  // even an empty haystack, and "COM" matches inside "rfcomm".
  const std::tuple<std::string, std::string, bool> cases[] = {
      {"abcdef123456", "x ABCDEF123456 y", true},
      {"ABCDEF123456", "abcdef123456", true},
      {"COM", "/dev/rfcomm0", true},
      {"abcd", "abc", false},
      {"a", "", false},
      {"", "anything", false},
      {"", "", false},
      {"[", "{", false},
      {"@", "`", false},
      {"\xC3\xA9", "\xC3\x89", false},
  };
  for (const auto& [needle, haystack, contained] : cases) {
    EXPECT_EQ(ContainsText(needle, haystack), contained) << needle << " in " << haystack;
  }
}

class SearchRegistryTest : public testing::Test {
 protected:
  SearchRegistryTest() {
    // "gone" is listed under R but never added, so the search must pass over a subkey that does
    // not open.
    tree.Add("R", {{Text("a", "x addr y"), Other("b", "addr")}, {"k1", "gone", "k2"}});
    tree.Add("R\\k1", {{Text("v", "ADDR"), Text("w", "none"), Text("z", "..Addr..")}, {"deep"}});
    tree.Add("R\\k1\\deep", {{Expandable("e", "addr"), Text("v", "addr")}, {}});
    tree.Add("R\\k2", {{Expandable("e", "addr")}, {"k21"}});
    tree.Add("R\\k2\\k21", {{Text("v", "addr")}, {}});
  }

  std::vector<std::string> Search(const std::string& start, std::string_view text) {
    std::vector<std::string> found{"earlier"};
    SearchRegistry(tree, start, text, found);
    return found;
  }

  MemoryKeyTree tree;
};

TEST_F(SearchRegistryTest, ListsMatchingKeysInPreOrderOncePerMatchingPlainString) {
  // Worked through: R matches once, since b is Other; k1 matches twice, through v and z with case
  // ignored; deep matches once, since e is expandable and not searched; k2 does not match; and k21
  // matches once. Each key comes before its subkeys.
  EXPECT_EQ(Search("R", "addr"),
            (std::vector<std::string>{"earlier", "R", "R\\k1", "R\\k1", "R\\k1\\deep", "R\\k2\\k21"}));
}

TEST_F(SearchRegistryTest, FindsNothingForAnEmptyTextOrAMissingStart) {
  // An empty text matches nothing, and a missing start key adds nothing without failing.
  EXPECT_EQ(Search("R", ""), std::vector<std::string>{"earlier"});
  EXPECT_EQ(Search("R\\gone", "addr"), std::vector<std::string>{"earlier"});
}

struct PortNameCase {
  std::string title;
  std::vector<std::vector<RegistryValue>> keys;
  // An empty portName means the lookup is expected to fail.
  std::string portName;
};

void PrintTo(const PortNameCase& c, std::ostream* out) { *out << c.title; }

class FindBluetoothPortNameCases : public testing::TestWithParam<PortNameCase> {};

// Each case's keys sit side by side below the branch, searched for ABCDEF123456.
TEST_P(FindBluetoothPortNameCases, TakesTheFirstMentioningKeyWithAComPort) {
  MemoryKeyTree tree;
  const std::string branch = kBluetoothDeviceBranch;
  RegistryKey branchKey;
  for (std::size_t i = 0; i < GetParam().keys.size(); ++i) {
    const std::string name = "key" + std::to_string(i);
    branchKey.SubkeyNames.push_back(name);
    tree.Add(branch + "\\" + name, {GetParam().keys[i], {}});
  }
  // The branch is added last, listing key0, key1, ... in case order.
  tree.Add(branch, branchKey);

  std::string portName = "stale";
  // portName starts as "stale", so the cases that expect "" show that a failed lookup clears it.
  EXPECT_EQ(FindBluetoothPortName(tree, "ABCDEF123456", portName), !GetParam().portName.empty());
  EXPECT_EQ(portName, GetParam().portName);
}

const RegistryValue kAddress = Text("Address", "ABCDEF123456");

// Together the cases say the address matches without regard to case but only in a plain string.
// The port name must mention COM in any case, may be plain or expandable and is kept as written. A
// key that fails these gives way to the next one.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindBluetoothPortNameCases,
    testing::Values(
        PortNameCase{
            "LowerCaseAddress", {{Text("Address", "abcdef123456"), Text("PortName", "COM7")}}, "COM7"},
        PortNameCase{"LowerCaseComKeepsItsCase", {{kAddress, Text("PortName", "com5")}}, "com5"},
        PortNameCase{"RfcommNode", {{kAddress, Text("PortName", "/dev/rfcomm0")}}, "/dev/rfcomm0"},
        PortNameCase{"NoComPortTriesTheNextKey",
                     {{kAddress, Text("PortName", "LPT1")}, {kAddress, Text("PortName", "COM9")}},
                     "COM9"},
        PortNameCase{"FirstQualifyingKeyWins",
                     {{kAddress, Text("PortName", "COM1")}, {kAddress, Text("PortName", "COM2")}},
                     "COM1"},
        PortNameCase{"ExpandablePortName", {{kAddress, Expandable("PortName", "COM3")}}, "COM3"},
        PortNameCase{"PortNameOfAnotherTypeIsNone",
                     {{kAddress, Other("PortName", "COM4")}, {kAddress, Text("PortName", "COM6")}},
                     "COM6"},
        PortNameCase{"KeysWithoutTheAddressIgnored",
                     {{Text("Address", "112233445566"), Text("PortName", "COM1")},
                      {kAddress, Text("PortName", "COM2")}},
                     "COM2"},
        PortNameCase{"AddressInAnExpandableStringIgnored",
                     {{Expandable("Address", "ABCDEF123456"), Text("PortName", "COM2")}},
                     ""},
        PortNameCase{"NoPortName", {{kAddress}}, ""}),
    [](const auto& testCase) { return testCase.param.title; });

TEST(FindBluetoothPortNameTest, SkipsAKeyThatNoLongerOpens) {
  MemoryKeyTree tree;
  const std::string branch = kBluetoothDeviceBranch;
  tree.Add(branch, {{}, {"unbound", "bound"}});
  // The unbound key is added with AddVanishing; the lookup is expected to pass over it and return
  // COM2 rather than COM1.
  tree.AddVanishing(branch + "\\unbound", {{kAddress, Text("PortName", "COM1")}, {}});
  tree.Add(branch + "\\bound", {{kAddress, Text("PortName", "COM2")}, {}});

  std::string portName;
  EXPECT_TRUE(FindBluetoothPortName(tree, "ABCDEF123456", portName));
  EXPECT_EQ(portName, "COM2");
}

TEST(FindBluetoothPortNameTest, FindsNothingWithoutTheBranch) {
  MemoryKeyTree tree;
  std::string portName = "stale";
  EXPECT_FALSE(FindBluetoothPortName(tree, "ABCDEF123456", portName));
  // Without the branch the lookup returns false and clears portName.
  EXPECT_EQ(portName, "");
}

}  // namespace
}  // namespace korva
