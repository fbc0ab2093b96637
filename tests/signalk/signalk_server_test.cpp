/*
 * Runs the real signalk-server under Node with a configuration in a temporary folder, and drives
 * the command-line tool against it end to end. SignalKServer picks a free loopback port and writes
 * the settings, plus token security when secured. It then starts the process and waits until its
 * output says it is running. Its destructor terminates or kills the process. A Subscriber fed by a
 * QWebSocket collects the values and units the server relays. The tests check the demo's paths,
 * units and plausible ranges, and the tool's error line when the server rejects its token.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <map>

namespace korva {
namespace {

// The paths the twin demo measures, with the units the server's schema gives them.
const std::map<QString, QString> kTwinPathUnits{
    {"electrical.batteries.house.voltage", "V"},
    {"electrical.batteries.house.current", "A"},
    {"electrical.batteries.house.temperature", "K"},
    {"electrical.batteries.house.capacity.stateOfCharge", "ratio"},
    {"electrical.alternators.port.voltage", "V"},
    {"electrical.alternators.port.current", "A"},
    {"electrical.alternators.port.temperature", "K"},
    {"electrical.alternators.port.regulatorTemperature", "K"},
    {"electrical.alternators.port.fieldDrive", "%"},
    {"electrical.alternators.starboard.voltage", "V"},
    {"electrical.alternators.starboard.current", "A"},
    {"electrical.alternators.starboard.temperature", "K"},
    {"electrical.alternators.starboard.regulatorTemperature", "K"},
    {"electrical.alternators.starboard.fieldDrive", "%"},
    {"propulsion.port.revolutions", "Hz"},
    {"propulsion.starboard.revolutions", "Hz"},
};

// The plausible range of each unit's values in the demo.
std::pair<double, double> Plausible(const QString& units) {
  // Kelvin values from 273.15 to 373.15 span 0 to 100 degrees Celsius.
  if (units == "V") return {10, 16};
  if (units == "A") return {-500, 500};
  if (units == "K") return {273.15, 373.15};
  if (units == "ratio") return {0, 1};
  if (units == "%") return {0, 100};
  // Of the units in kTwinPathUnits, only Hz reaches this fallback of 0 to 50.
  return {0, 50};
}

quint16 FreeLoopbackPort() {
  // Listening without a port number lets the system choose an unused one. The probe closes when it
  // goes out of scope, which leaves the number for the server to bind.
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost);
  return probe.serverPort();
}

// A signalk-server from the project's npm install, on a free loopback port, with a configuration of its
// own in a temporary folder and no security; stopped with the test.
class SignalKServer {
 public:
  // With `secured`, only holders of a token the server signed may connect, and readers too.
  bool Start(bool secured = false) {
    port_ = FreeLoopbackPort();
    // Only the HTTP and WebSocket interfaces: nothing else listens, so runs side by side do not collide.
    const QByteArray interfaces =
        R"("interfaces": {"tcp": false, "nmea-tcp": false, "mdns": false, "plugins": false, "appstore": false,
            "logfiles": false}, "ssl": false, "mdns": false, "pipedProviders": [])";
    const QByteArray security = R"(, "security": {"strategy": "./tokensecurity"})";
    // The settings must be on disk before the process starts, because the server reads them from
    // the folder passed with -c.
    if (!Write("settings.json", "{" + interfaces + (secured ? security : "") + "}")) return false;
    // The security file lists no users, devices or ACLs and does not allow read-only access. A
    // token that was not signed with its key cannot pass.
    if (secured && !Write("security.json", R"({"allow_readonly": false, "expiration": "1d", "users": [],
            "devices": [], "acls": [], "secretKey": "0123456789abcdef0123456789abcdef"})"))
      return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The port goes in through the PORT variable, added on top of the inherited environment.
    environment.insert("PORT", QString::number(port_));
    process_.setProcessEnvironment(environment);
    // Merging the channels lets the readiness check, and the failure messages built from Output,
    // see stderr as well.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(KORVA_NODE, {KORVA_SIGNALK_SERVER, "-c", config_.path(), "-s", "settings.json"});
    // Waits up to a minute for the startup line while collecting output. If the process exits
    // first, the wait ends early and the final state check makes Start return false.
    return QTest::qWaitFor(
               [this] {
                 output_ += process_.readAll();
                 return output_.contains("running at") || process_.state() == QProcess::NotRunning;
               },
               60'000) &&
           process_.state() == QProcess::Running;
  }
  ~SignalKServer() {
    // Terminate is tried first. Kill follows after five seconds, then a second wait, so the
    // process has ended before the destructor of config_ removes the folder.
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
    process_.waitForFinished(5000);
  }

  QString Address() const { return QStringLiteral("ws://127.0.0.1:%1").arg(port_); }
  const QByteArray& Output() const { return output_; }

 private:
  bool Write(const QString& name, const QByteArray& text) {
    QFile file(config_.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
  }

  QTemporaryDir config_;
  QProcess process_;
  QByteArray output_;
  quint16 port_ = 0;
};

// What a client that subscribed to the vessel's electrical and propulsion paths has been told.
struct Subscriber {
  // Keyed by Signal K path. A later delta for the same path overwrites the earlier value.
  std::map<QString, QJsonValue> values;
  std::map<QString, QString> units;

  void Take(const QString& message) {
    // Values and meta come in separate arrays of each update. The units are read from the value
    // object of each meta entry.
    for (const auto& update : QJsonDocument::fromJson(message.toUtf8())["updates"].toArray()) {
      for (const auto& entry : update.toObject()["values"].toArray())
        values[entry.toObject()["path"].toString()] = entry.toObject()["value"];
      for (const auto& entry : update.toObject()["meta"].toArray())
        units[entry.toObject()["path"].toString()] = entry.toObject()["value"].toObject()["units"].toString();
    }
  }
  bool HasEveryPath() const {
    for (const auto& [path, unit] : kTwinPathUnits) {
      if (!values.contains(path) || !units.contains(path)) return false;
    }
    // The charging mode is a string with no unit in kTwinPathUnits, so it only has to have a
    // value.
    return values.contains("electrical.alternators.port.chargingMode");
  }
};

TEST(SignalKServerTest, TheToolsDeltasReachASubscriberWithTheStandardsPathsAndUnits) {
  SignalKServer server;
  ASSERT_TRUE(server.Start()) << server.Output().toStdString();
  QProcess tool;
  tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  tool.start(KORVA_CLI_PATH, {"signalk", "--server", server.Address(), "--demo"});

  Subscriber subscriber;
  QWebSocket client;
  // Messages are handled while qWaitFor below runs the event loop.
  QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& m) { subscriber.Take(m); });
  QObject::connect(&client, &QWebSocket::connected, [&] {
    const QJsonObject subscribe{{"context", "vessels.self"},
                                {"subscribe", QJsonArray{QJsonObject{{"path", "electrical.*"}},
                                                         QJsonObject{{"path", "propulsion.*"}}}}};
    // The subscription is sent after connecting because the URL asked for subscribe=none. The
    // sendMeta=all in the URL is what brings the units as meta.
    client.sendTextMessage(QString::fromUtf8(QJsonDocument(subscribe).toJson(QJsonDocument::Compact)));
  });
  client.open(QUrl(server.Address() + "/signalk/v1/stream?subscribe=none&sendMeta=all"));
  // The 30 seconds cover the tool starting, connecting and sending its demo deltas.
  ASSERT_TRUE(QTest::qWaitFor([&] { return subscriber.HasEveryPath(); }, 30'000))
      << server.Output().toStdString();

  for (const auto& [path, unit] : kTwinPathUnits) {
    EXPECT_EQ(subscriber.units[path], unit) << path.toStdString();
    const auto [low, high] = Plausible(unit);
    const double value = subscriber.values[path].toDouble();
    EXPECT_TRUE(value >= low && value <= high) << path.toStdString() << " = " << value;
  }
  const QStringList modes{"bulk", "acceptance", "overcharge", "float", "equalize", "unknown", "other"};
  EXPECT_TRUE(modes.contains(subscriber.values["electrical.alternators.port.chargingMode"].toString()));

  // After terminate, the tool must exit normally with code 0.
  tool.terminate();
  ASSERT_TRUE(tool.waitForFinished(10'000));
  EXPECT_EQ(tool.exitCode(), 0);
}

TEST(SignalKServerTest, AServerThatRefusesTheTokenIsToldWithItsReason) {
  SignalKServer server;
  // Secured, so the token the tool sends should be rejected at the handshake.
  ASSERT_TRUE(server.Start(true)) << server.Output().toStdString();
  QProcess tool;
  tool.start(KORVA_CLI_PATH,
             {"signalk", "--server", server.Address(), "--demo", "--token", "not-signed-by-it"});
  QByteArray errors;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Collects stderr until the first complete line, which must be the tool's whole report.
        errors += tool.readAllStandardError();
        return errors.contains('\n');
      },
      30'000));
  EXPECT_EQ(errors, "korva-tav-cli: the Signal K server refused the connection: 401 (Unauthorized)\n");
  tool.terminate();
  ASSERT_TRUE(tool.waitForFinished(10'000));
  // The refusal does not make the tool fail: after terminate, its exit code is still 0.
  EXPECT_EQ(tool.exitCode(), 0);
}

}  // namespace
}  // namespace korva
