/*
 * Runs a dbus-daemon of the test's own and points DBUS_SYSTEM_BUS_ADDRESS at it. Start writes an
 * open bus configuration into the temporary folder, starts the daemon and reads the address it
 * prints, then saves and replaces the variable and checks that a named connection reaches the bus.
 * StartService and StartFakeBlueZ launch Python services with that address and wait, through
 * NextLine, for the ready line each prints, then confirm that the daemon lists the name. The
 * destructor drops the named connection, kills the fake BlueZ and the daemon, and puts the
 * variable back.
 */
#include "tests/integration/private_system_bus.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace korva::testkit {
namespace {

// Every NextLine wait shares this limit, the daemon's address included, so a test waits ten
// seconds at most for any ready line.
constexpr int kStartLimitMs = 10000;
const QString kBlueZService = QStringLiteral("org.bluez");
const QString kDaemonProgram = QStringLiteral("dbus-daemon");
// A path fixed at build time: MissingProgram checks that it is executable, while the daemon is
// looked up on PATH.
const QString kPythonProgram = QStringLiteral(KORVA_TEST_PYTHON3);

// Anyone may connect, own any name and call anything; no service is started on demand, so a call to a
// name nobody owns fails at once.
QByteArray BusConfiguration(const QString& socketPath) {
  // %1 is a socket inside the test's temporary folder, so each bus listens on its own socket.
  return QStringLiteral(
             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
             "<busconfig>\n"
             "  <listen>unix:path=%1</listen>\n"
             "  <auth>EXTERNAL</auth>\n"
             "  <policy context=\"default\">\n"
             "    <allow user=\"*\"/>\n"
             "    <allow own=\"*\"/>\n"
             "    <allow send_destination=\"*\"/>\n"
             "    <allow receive_sender=\"*\"/>\n"
             "  </policy>\n"
             "</busconfig>\n")
      .arg(socketPath)
      .toUtf8();
}

// Only Name and Class may be left out of the JSON; the three flags are always written. Class is
// widened to qint64 so that a value such as 0xFFFFFFFF keeps its value.
QJsonObject DeviceJson(const FakeBlueZDevice& device) {
  QJsonObject json{{"Address", device.Address},
                   {"Connected", device.Connected},
                   {"Paired", device.Paired},
                   {"Trusted", device.Trusted}};
  if (device.Name) json.insert("Name", *device.Name);
  if (device.Class) json.insert("Class", static_cast<qint64>(*device.Class));
  return json;
}

// The whole description reaches the service as one compact JSON argument, shaped like
// {"adapters":[{"name":"hci0","devices":[...]}],"replies":true}.
QString DescriptionJson(const FakeBlueZ& bluez) {
  QJsonArray adapters;
  for (const FakeBlueZAdapter& adapter : bluez.Adapters) {
    QJsonArray devices;
    for (const FakeBlueZDevice& device : adapter.Devices) devices.append(DeviceJson(device));
    adapters.append(QJsonObject{{"name", adapter.Name}, {"devices", devices}});
  }
  const QJsonObject description{{"adapters", adapters}, {"replies", bluez.Replies}};
  return QString::fromUtf8(QJsonDocument(description).toJson(QJsonDocument::Compact));
}

// A process that never started is left alone; any other is killed and waited for, so none outlives
// the bus.
void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.kill();
  process.waitForFinished();
}

testing::AssertionResult ProcessFailure(const char* what, QProcess& process) {
  return testing::AssertionFailure() << what << ": " << process.errorString().toStdString() << "\n"
                                     << process.readAllStandardError().toStdString();
}

}  // namespace

// The daemon and the services print a line once they are ready: the daemon its address, a service its name.
std::optional<QString> NextLine(QProcess& process) {
  // One deadline covers every wait: each waitForReadyRead gets only the time left, so output
  // arriving without a newline cannot stretch the wait past the limit. The loop ends on a whole
  // line, on the deadline, or when the process stops.
  const QDeadlineTimer deadline(kStartLimitMs);
  while (!process.canReadLine() && process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
  }
  // A partial line at the deadline counts as no line and stays unread.
  if (!process.canReadLine()) return std::nullopt;
  return QString::fromUtf8(process.readLine()).trimmed();
}

PrivateSystemBus::~PrivateSystemBus() {
  QDBusConnection::disconnectFromBus(ConnectionName());
  Stop(bluez_);
  Stop(daemon_);
  // Puts back the value Start saved, or unsets the variable when Start saved none.
  if (earlierSystemBusAddress_) {
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", *earlierSystemBusAddress_);
  } else {
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
}

QString PrivateSystemBus::MissingProgram() {
  if (QStandardPaths::findExecutable(kDaemonProgram).isEmpty()) return kDaemonProgram;
  if (!QFileInfo(kPythonProgram).isExecutable()) return QStringLiteral("python3");
  return {};
}

testing::AssertionResult PrivateSystemBus::Start() {
  if (!folder_.isValid()) return testing::AssertionFailure() << "no temporary folder";
  QFile configuration(folder_.filePath("bus.conf"));
  if (!configuration.open(QIODevice::WriteOnly) ||
      configuration.write(BusConfiguration(folder_.filePath("bus"))) < 0) {
    return testing::AssertionFailure() << "cannot write " << configuration.fileName().toStdString();
  }
  configuration.close();

  // --nofork keeps the daemon as this QProcess's child so that Stop can kill it; --print-address
  // makes its first line the address.
  daemon_.start(kDaemonProgram, {"--nofork", "--print-address", "--config-file=" + configuration.fileName()});
  const std::optional<QString> address = NextLine(daemon_);
  if (!address) return ProcessFailure("dbus-daemon did not start", daemon_);
  address_ = *address;

  // Saved just before it is overwritten, so that the destructor can restore it.
  if (qEnvironmentVariableIsSet("DBUS_SYSTEM_BUS_ADDRESS")) {
    earlierSystemBusAddress_ = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }
  qputenv("DBUS_SYSTEM_BUS_ADDRESS", address_.toUtf8());
  if (!Connection().isConnected()) {
    return testing::AssertionFailure() << "cannot connect to " << address_.toStdString() << ": "
                                       << Connection().lastError().message().toStdString();
  }
  return testing::AssertionSuccess();
}

testing::AssertionResult PrivateSystemBus::StartFakeBlueZ(const FakeBlueZ& bluez) {
  return StartService(bluez_, QStringLiteral(KORVA_FAKE_BLUEZ_SCRIPT), {DescriptionJson(bluez)},
                      kBlueZService);
}

testing::AssertionResult PrivateSystemBus::StartService(QProcess& process, const QString& script,
                                                        const QStringList& arguments, const QString& name) {
  process.start(kPythonProgram, QStringList{script, address_} + arguments);
  // Both must hold: the printed line must be exactly the name and the daemon must list it as
  // owned. A timeout gives nullopt, which never equals the name.
  if (NextLine(process) != name || !Connection().interface()->isServiceRegistered(name)) {
    return ProcessFailure("the test service did not start", process);
  }
  return testing::AssertionSuccess();
}

QDBusConnection PrivateSystemBus::Connection() const {
  return QDBusConnection::connectToBus(address_, ConnectionName());
}

// Keyed by address, so that buses at different addresses never share a Qt connection name.
QString PrivateSystemBus::ConnectionName() const { return "korva-private-system-bus:" + address_; }

void PrivateSystemBusTest::SetUp() {
  const QString missing = PrivateSystemBus::MissingProgram();
  // GTEST_SKIP returns from SetUp, so Start is never tried without the programs.
  if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString() << " is not installed";
  ASSERT_TRUE(bus.Start());
}

}  // namespace korva::testkit
