#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <optional>
#include <vector>

namespace korva::testkit {

// A device as the test BlueZ service reports it; what is left unset is not reported at all.
struct FakeBlueZDevice {
  QString Address{};
  std::optional<QString> Name{};
  std::optional<quint32> Class{};
  bool Connected = false;
  bool Paired = false;
  bool Trusted = false;
};

struct FakeBlueZAdapter {
  QString Name;  // "hci0": the adapter's object is /org/bluez/hci0
  std::vector<FakeBlueZDevice> Devices;
};

// What the test BlueZ service reports. A service that does not reply takes calls and never answers them.
struct FakeBlueZ {
  std::vector<FakeBlueZAdapter> Adapters;
  bool Replies = true;
};

// A dbus-daemon of the test's own standing in for the system bus: DBUS_SYSTEM_BUS_ADDRESS points at it
// from Start until the bus is destroyed, which also ends its processes and removes its files.
class PrivateSystemBus {
 public:
  PrivateSystemBus() = default;
  ~PrivateSystemBus();
  PrivateSystemBus(const PrivateSystemBus&) = delete;
  PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

  // The name of a program the bus needs but cannot find; empty when all are there.
  static QString MissingProgram();

  testing::AssertionResult Start();
  // Returns once the service owns org.bluez on the bus.
  testing::AssertionResult StartFakeBlueZ(const FakeBlueZ& bluez);
  // Runs a Python test service, given the bus's address and `arguments`, in `process`; returns once it
  // owns `name` on the bus, having printed that name.
  testing::AssertionResult StartService(QProcess& process, const QString& script,
                                        const QStringList& arguments, const QString& name);

  QString Address() const { return address_; }
  // A connection of this bus's own: QDBusConnection::systemBus() connects once per process, to whatever
  // bus the first test pointed it at.
  QDBusConnection Connection() const;

 private:
  QString ConnectionName() const;

  QTemporaryDir folder_;
  QProcess daemon_;
  QProcess bluez_;
  QString address_;
  std::optional<QByteArray> earlierSystemBusAddress_;
};

// The next line a test process prints, waiting up to ten seconds for it.
std::optional<QString> NextLine(QProcess& process);

// Gives each test a private system bus, or skips it when the programs for one are not installed.
class PrivateSystemBusTest : public testing::Test {
 protected:
  void SetUp() override;

  PrivateSystemBus bus;
};

}  // namespace korva::testkit
