#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "notify/session_bus_notices.h"
#include "tests/integration/private_system_bus.h"

namespace korva {
namespace {

const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
// A post must return at once whatever the bus does; far below any D-Bus timeout.
constexpr qint64 kPostLimitMs = 500;

// DBUS_SESSION_BUS_ADDRESS points at `address` for as long as this lives.
class SessionBusAddress {
 public:
  explicit SessionBusAddress(const QString& address) {
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) earlier_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  }
  ~SessionBusAddress() {
    if (earlier_) {
      qputenv("DBUS_SESSION_BUS_ADDRESS", *earlier_);
    } else {
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
  }
  SessionBusAddress(const SessionBusAddress&) = delete;
  SessionBusAddress& operator=(const SessionBusAddress&) = delete;

 private:
  std::optional<QByteArray> earlier_;
};

// The session bus as the program finds it, through DBUS_SESSION_BUS_ADDRESS. The D-Bus library reads
// that variable once per process, so only one test takes this way; the others name their bus.
QDBusConnection SessionBus() {
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("korva-notices-session"));
}

// A connection to the bus at an address, closed with the test, so that the D-Bus library lets go of
// what it holds for it (an error answer no one read, say).
class BusAt {
 public:
  explicit BusAt(const QString& address)
      : connection_(QDBusConnection::connectToBus(address, QStringLiteral("korva-notices:") + address)) {}
  ~BusAt() { QDBusConnection::disconnectFromBus(connection_.name()); }
  BusAt(const BusAt&) = delete;
  BusAt& operator=(const BusAt&) = delete;

  const QDBusConnection& Connection() const { return connection_; }

 private:
  QDBusConnection connection_;
};

qint64 MillisecondsToPost(SessionBusNotices& notices) {
  QElapsedTimer timer;
  timer.start();
  notices.Post({"KORVA-TAV: Port regulator", "Low engine RPM"});
  return timer.elapsed();
}

// The private bus stands in for the session bus.
class DesktopNoticesTest : public testkit::PrivateSystemBusTest {
 protected:
  void SetUp() override {
    PrivateSystemBusTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    session_.emplace(bus.Address());
  }
  void TearDown() override {
    service.kill();
    service.waitForFinished();
  }

  std::optional<SessionBusAddress> session_;
  QProcess service;
};

TEST_F(DesktopNoticesTest, ANoticeReachesTheNotificationServiceAsOneNotifyCall) {
  ASSERT_TRUE(bus.StartService(service, QStringLiteral(KORVA_NOTIFICATION_STUB_SCRIPT), {}, kNotifications));
  SessionBusNotices notices(SessionBus());
  notices.Post({"KORVA-TAV: Starboard regulator", "CRITICAL FAULT condition active, output reduced to 10%"});
  notices.Post({"KORVA-TAV", "No Linkora connected for 30 seconds"});

  const std::optional<QString> first = testkit::NextLine(service);
  ASSERT_TRUE(first) << service.readAllStandardError().toStdString();
  const QJsonObject call = QJsonDocument::fromJson(first->toUtf8()).object();
  EXPECT_EQ(call["app_name"].toString(), "KORVA-TAV");
  EXPECT_EQ(call["replaces_id"].toInt(), 0) << "each notice is a new one";
  EXPECT_EQ(call["app_icon"].toString(), "korva-tav");
  EXPECT_EQ(call["summary"].toString(), "KORVA-TAV: Starboard regulator");
  EXPECT_EQ(call["body"].toString(), "CRITICAL FAULT condition active, output reduced to 10%");
  EXPECT_TRUE(call["actions"].toArray().isEmpty());
  EXPECT_EQ(call["hints"].toObject(), (QJsonObject{{"desktop-entry", "korva-tav"}}));
  EXPECT_EQ(call["expire_timeout"].toInt(), -1);

  const std::optional<QString> second = testkit::NextLine(service);
  ASSERT_TRUE(second);
  EXPECT_EQ(QJsonDocument::fromJson(second->toUtf8()).object()["body"].toString(),
            "No Linkora connected for 30 seconds");
}

// Nobody owns the notification service's name: the notice is lost, at once and without a word.
TEST_F(DesktopNoticesTest, WithoutTheServiceAPostReturnsAtOnce) {
  const BusAt connection(bus.Address());
  ASSERT_TRUE(connection.Connection().isConnected());
  SessionBusNotices notices(connection.Connection());
  EXPECT_LT(MillisecondsToPost(notices), kPostLimitMs);
}

// The program itself on the faults demo, asked to notify: the Starboard regulator's critical fault stands
// from the start, so its notice is the first call the service takes.
TEST_F(DesktopNoticesTest, TheProgramPostsAFaultOfTheDemoWhenAskedTo) {
  ASSERT_TRUE(bus.StartService(service, QStringLiteral(KORVA_NOTIFICATION_STUB_SCRIPT), {}, kNotifications));
  QTemporaryDir home;
  QDir(home.path()).mkdir("runtime");
  QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("XDG_CONFIG_HOME", home.path());
  environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
  environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(KORVA_TAV_PATH, {"--demo=faults", "--notify"});

  const std::optional<QString> first = testkit::NextLine(service);
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(10'000));
  ASSERT_TRUE(first) << program.readAllStandardError().toStdString();
  const QJsonObject call = QJsonDocument::fromJson(first->toUtf8()).object();
  EXPECT_EQ(call["summary"].toString(), "KORVA-TAV: Starboard regulator");
  EXPECT_EQ(call["body"].toString(), "CRITICAL FAULT condition active, output reduced to 10%");
}

TEST(DesktopNoticesNoBusTest, WithoutASessionBusAPostReturnsAtOnce) {
  QTemporaryDir nowhere;
  const BusAt connection("unix:path=" + nowhere.filePath("no-bus"));
  ASSERT_FALSE(connection.Connection().isConnected());
  SessionBusNotices notices(connection.Connection());
  EXPECT_LT(MillisecondsToPost(notices), kPostLimitMs);
}

}  // namespace
}  // namespace korva
