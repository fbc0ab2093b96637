// The Bluetooth path end to end: a test BlueZ service on a private system bus, a tree of rfcomm TTYs in
// a temporary folder, and linkora-sim serving the Linkora Varu on a pseudo-terminal, driven through the
// real acquisition cycle, discovery, lookup, serial transport and decoding.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "acquisition/acquisition_cycle.h"
#include "link/bluez_radios.h"
#include "link/sysfs_port_tree.h"
#include "platform/system_clock.h"
#include "tests/integration/private_system_bus.h"
#include "tests/testkit/recording_notifier.h"
#include "tests/testkit/scripted_hid.h"

namespace korva {
namespace {

// Upper bound for each wait on the simulator process, in milliseconds.
constexpr int kPatienceMs = 10'000;
const QString kLinkoraAddress = QStringLiteral("AB:CD:EF:12:34:56");

// Real time, with every wait a tenth as long: the simulator answers within milliseconds.
class QuickClock final : public Clock {
 public:
  // Time itself is real; only waits are shortened, e.g. WaitSeconds(2) waits 0.2 s.
  std::chrono::milliseconds Now() const override { return clock_.Now(); }
  void WaitSeconds(double seconds) override { clock_.WaitSeconds(seconds / 10); }

 private:
  SystemClock clock_;
};

// A BlueZ with one adapter, hci0, holding one paired device at the Linkora address; other tests
// pass a different name to be refused.
testkit::FakeBlueZ PairedLinkora(const QString& name = QString::fromLatin1(kLinkoraBluetoothName)) {
  return {.Adapters = {{"hci0", {{.Address = kLinkoraAddress, .Name = name, .Paired = true}}}}};
}

class BluetoothLinkTest : public testkit::PrivateSystemBusTest {
 protected:
  // Runs before the members are destroyed, so the simulator is stopped while its port folder still
  // exists.
  ~BluetoothLinkTest() override {
    if (simulator_.state() != QProcess::NotRunning) {
      simulator_.terminate();
      simulator_.waitForFinished(kPatienceMs);
    }
  }

  QString SysfsRoot() const { return root_.filePath("sys"); }
  QString DevRoot() const { return root_.filePath("dev"); }
  QString PortPath() const { return root_.filePath("dev/rfcomm0"); }

  // What the system shows for a device bound to rfcomm0: its sysfs entry with the address.
  void BindPort() {
    ASSERT_TRUE(QDir().mkpath(SysfsRoot() + "/class/tty/rfcomm0"));
    ASSERT_TRUE(QDir().mkpath(DevRoot()));
    QFile address(SysfsRoot() + "/class/tty/rfcomm0/address");
    ASSERT_TRUE(address.open(QIODevice::WriteOnly));
    // Written lowercase with a line end, as read back by the port tree lookup.
    address.write(kLinkoraAddress.toLower().toLatin1() + "\n");
  }

  // The Linkora Varu at the bound port's device path.
  void StartSimulator(const QStringList& options = {}) {
    simulator_.start(KORVA_LINKORA_SIM, QStringList{"--link", PortPath()} + options);
    ASSERT_TRUE(simulator_.waitForStarted(kPatienceMs));
    // Waits until the simulator has printed a full line or has been silent for kPatienceMs; the
    // check below then needs the port node.
    while (!simulator_.canReadLine() && simulator_.waitForReadyRead(kPatienceMs)) {
    }
    ASSERT_TRUE(QFile::exists(PortPath()));
  }

  // Built in dependency order: the session takes references to the radios, the port tree and the
  // fake USB backend, and the cycle takes the session.
  void CreateSession(std::chrono::milliseconds blueZTimeLimit = kBlueZCallTimeLimit) {
    radios_ = std::make_unique<BlueZRadios>(bus.Connection(), blueZTimeLimit);
    ports_ = std::make_unique<SysfsPortTree>(SysfsRoot().toStdString(), DevRoot().toStdString());
    session_ = std::make_unique<LinkoraSession>(clock_, LinkPlatform{noUsb_, *radios_, *ports_, notifier});
    cycle_ = std::make_unique<AcquisitionCycle>(*session_);
  }

  void Tick() { cycle_->LocalDataAcquisitionTimerTimer(); }
  LinkoraSession& Session() { return *session_; }
  Clock& Time() { return clock_; }

  testkit::RecordingNotifier notifier;
  std::unique_ptr<AcquisitionCycle> cycle_;

 private:
  QTemporaryDir root_;
  QProcess simulator_;
  QuickClock clock_;
  testkit::ScriptedHidBackend noUsb_;
  std::unique_ptr<BlueZRadios> radios_;
  std::unique_ptr<SysfsPortTree> ports_;
  std::unique_ptr<LinkoraSession> session_;
};

TEST_F(BluetoothLinkTest, TheRecordArrivesOverBluetooth) {
  ASSERT_TRUE(bus.StartFakeBlueZ(PairedLinkora()));
  BindPort();
  StartSimulator();
  CreateSession();
  // One tick is enough to discover, open the port and decode a record.
  Tick();
  EXPECT_EQ(Session().Link(), LinkKind::Bluetooth);
  EXPECT_EQ(Session().Serial().SerialPortStatusText(), "Port= " + PortPath().toStdString());
  EXPECT_TRUE(Session().Telemetry().Regulator1.Connected);
  EXPECT_TRUE(Session().Telemetry().Regulator2.Connected);
  EXPECT_EQ(Session().Telemetry().Regulator1.Model, RegulatorModel::ZENA);
  EXPECT_EQ(Session().Telemetry().Regulator2.Side, 2);
  EXPECT_GT(Session().Telemetry().BatteryVoltage, 10.0f);
  // Once linked over Bluetooth the cycle runs at the Bluetooth interval, with no message to the
  // user.
  EXPECT_EQ(cycle_->Interval(), kBluetoothInterval);
  EXPECT_TRUE(notifier.information.empty());
}

struct RefusalCase {
  const char* Name;
  testkit::FakeBlueZ BlueZ;
  DiscoveryResult Result;
  const char* Message;
};

// Lets gtest print each case by its name instead of its bytes.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.Name; }

class BluetoothRefusalTest : public BluetoothLinkTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(BluetoothRefusalTest, IsToldOnceAndBluetoothIsGivenUp) {
  ASSERT_TRUE(bus.StartFakeBlueZ(GetParam().BlueZ));
  BindPort();
  CreateSession();
  // The first discovery gives the refusal and tells the user once; the second finds nothing more
  // to say.
  EXPECT_EQ(Session().Discover(), GetParam().Result);
  EXPECT_EQ(Session().Discover(), DiscoveryResult::NoDevice);
  EXPECT_EQ(notifier.information, std::vector<std::string>{GetParam().Message});
  // After a refusal Bluetooth is given up for this session.
  EXPECT_FALSE(Session().BluetoothAllowed());
}

INSTANTIATE_TEST_SUITE_P(
    Bluetooth, BluetoothRefusalTest,
    testing::Values(RefusalCase{"NoAdapter", {}, DiscoveryResult::NoBluetooth, kNoBluetoothMessage},
                    RefusalCase{"OtherName", PairedLinkora("KORVA Linkora"), DiscoveryResult::NotPaired,
                                kNotPairedMessage}),
    [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST_F(BluetoothLinkTest, ABlueZThatDoesNotAnswerIsNotTakenForNoRadio) {
  testkit::FakeBlueZ silent = PairedLinkora();
  silent.Replies = false;
  ASSERT_TRUE(bus.StartFakeBlueZ(silent));
  BindPort();
  // With 200 ms the silent BlueZ times out quickly; no answer is not no radio, so Bluetooth stays
  // allowed and nothing is told.
  CreateSession(std::chrono::milliseconds{200});
  EXPECT_EQ(Session().Discover(), DiscoveryResult::NoDevice);
  EXPECT_TRUE(Session().BluetoothAllowed());
  EXPECT_TRUE(notifier.information.empty());
}

TEST_F(BluetoothLinkTest, APairedLinkoraWithoutAPortIsSoughtAgainSilently) {
  ASSERT_TRUE(bus.StartFakeBlueZ(PairedLinkora()));
  CreateSession();
  // Without the sysfs binding there is no port for the paired device; two ticks stay unlinked and
  // silent.
  Tick();
  Tick();
  EXPECT_EQ(Session().Link(), LinkKind::None);
  EXPECT_TRUE(Session().BluetoothAllowed());
  EXPECT_TRUE(notifier.information.empty());
}

TEST_F(BluetoothLinkTest, APortThatWillNotOpenGivesTheThirdMessage) {
  ASSERT_TRUE(bus.StartFakeBlueZ(PairedLinkora()));
  BindPort();  // bound in sysfs, but no device node
  CreateSession();
  EXPECT_EQ(Session().Discover(), DiscoveryResult::PortOpenFailed);
  ASSERT_EQ(notifier.information.size(), 1u);
  const std::string& message = notifier.information[0];
  // The message parts are separated by carriage returns: the advice, the support info, then the
  // open error.
  EXPECT_TRUE(
      message.starts_with("Close TAV, pair to Linkora Varu, and restart TAV again\r\r"
                          "Support info for detected KORVA Linkora Varu:\rName=KORVA Linkora +\r"
                          "Address=ABCDEF123456\r"));
  // Error 2 with its system text, since the device node is missing.
  EXPECT_TRUE(message.ends_with("\r\rError #2 while opening Bluetooth port " + PortPath().toStdString() +
                                "\rNo such file or directory"));
}

TEST_F(BluetoothLinkTest, ASilentLinkoraClosesThePortAndIsSoughtAgain) {
  ASSERT_TRUE(bus.StartFakeBlueZ(PairedLinkora()));
  BindPort();
  StartSimulator({"--silent"});
  CreateSession();
  Tick();
  EXPECT_EQ(Session().Link(), LinkKind::None);
  EXPECT_FALSE(Session().Serial().SerialHandleValid());
  EXPECT_FALSE(Session().Telemetry().Regulator1.Connected);
  // After the silence the port is closed and rediscovery runs at the Bluetooth interval; the next
  // tick opens the port again.
  EXPECT_EQ(cycle_->Interval(), kBluetoothInterval) << "rediscovery every 500 ms";
  Tick();
  EXPECT_EQ(Session().Serial().SerialPortStatusText(), "Port= " + PortPath().toStdString()) << "opened again";
}

TEST_F(BluetoothLinkTest, AShortAnswerNeverCounts) {
  ASSERT_TRUE(bus.StartFakeBlueZ(PairedLinkora()));
  BindPort();
  StartSimulator({"--short"});
  // Polled directly through a SerialLink, without a session, so only the answer length decides.
  SerialLink serial{Time()};
  ASSERT_TRUE(serial.OpenSerialPort(PortPath().toStdString())) << serial.SerialPortStatusText();
  EXPECT_FALSE(serial.PollSerialPort()) << "43 bytes are not an answer";
  EXPECT_FALSE(serial.PollSerialPort()) << "nor are two halves of answers";
}

TEST_F(BluetoothLinkTest, TheCommandLineToolReportsTheBluetoothLink) {
  ASSERT_TRUE(bus.StartFakeBlueZ(PairedLinkora()));
  BindPort();
  StartSimulator();
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Points the tool at the private bus and the temporary sysfs and device folders instead of the
  // system ones.
  environment.insert("DBUS_SYSTEM_BUS_ADDRESS", bus.Address());
  environment.insert("KORVA_TAV_SYSFS_ROOT", SysfsRoot());
  environment.insert("KORVA_TAV_DEV_ROOT", DevRoot());
  tool.setProcessEnvironment(environment);
  tool.start(KORVA_CLI_PATH, {"telemetry", "--samples", "2", "--timeout", "20"});
  // The tool gets longer than its own --timeout of 20 before the test gives up.
  ASSERT_TRUE(tool.waitForFinished(30'000));
  EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
  const QList<QByteArray> lines = tool.readAllStandardOutput().trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2);
  for (const QByteArray& line : lines) {
    // Each output line is one JSON sample reporting the link and the first regulator.
    const QJsonObject json = QJsonDocument::fromJson(line).object();
    EXPECT_EQ(json["link"].toString(), "Bluetooth");
    EXPECT_TRUE(json["Regulator1"].toObject()["Connected"].toBool());
  }
}

}  // namespace
}  // namespace korva
