/*
 * Drives SignalKConnection against a local test stream server and checks when it publishes and
 * what its Status text says. Apply takes a preference of an on flag, a server address and a token.
 * It either leaves the status at "Not publishing" or starts connecting, after which the status
 * follows the server: publishing, retrying when the server goes away, or a refusal that lasts
 * until a new preference arrives. Waits go through QTest so the event loop keeps running while the
 * connection works.
 */
#include "signalk/signalk_connection.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "tests/testkit/signalk_stream.h"

namespace korva {
namespace {

using std::chrono::milliseconds;

// A 10 to 20 ms backoff keeps reconnects well inside the 5 second waits.
SignalKConnection ShortWaits() {
  return SignalKConnection(ReconnectBackoff(milliseconds{10}, milliseconds{20}));
}

// Spins the event loop for up to 5000 ms and returns false if the status never matches.
bool StatusBecomes(const SignalKConnection& connection, const QString& status) {
  return QTest::qWaitFor([&] { return connection.Status() == status; }, 5000);
}

TEST(SignalKConnectionTest, PublishingIsOnOnlyForAWebSocketAddress) {
  struct Case {
    SignalKPreference preference;
    bool connects;
  };
  testkit::SignalKStream server;
  server.Listen();
  // Only the last case is both switched on and a full ws address. An off flag, an empty address,
  // an http scheme or a ws address with no host must all stay idle.
  const Case cases[] = {
      {{false, server.Address(), ""}, false},       {{true, "", ""}, false},
      {{true, "http://127.0.0.1:3000", ""}, false}, {{true, "ws://", ""}, false},
      {{true, server.Address(), ""}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preference.Server.toStdString());
    SignalKConnection connection;
    connection.Apply(c.preference);
    if (c.connects) {
      EXPECT_TRUE(StatusBecomes(connection, "Publishing to " + c.preference.Server));
    } else {
      EXPECT_EQ(connection.Status(), "Not publishing");
    }
  }
  // The 50 ms pause gives any stray connection attempt time to arrive, so one request proves that
  // only the last case reached the server.
  QTest::qWait(50);
  EXPECT_EQ(server.requests.size(), 1u);
  // SignalKServerProblem returns no problem for a ws address and some problem for an address
  // without a scheme.
  EXPECT_EQ(SignalKServerProblem("ws://boat.local:3000"), std::nullopt);
  EXPECT_TRUE(SignalKServerProblem("localhost:3000"));
}

TEST(SignalKConnectionTest, TheStatusFollowsTheServerAndTurningOffStopsSending) {
  testkit::SignalKStream server;
  server.Listen();
  const quint16 port = server.Port();
  const QString address = server.Address();
  SignalKConnection connection = ShortWaits();
  QSignalSpy changes(&connection, &SignalKConnection::StatusChanged);
  connection.Apply({true, address, ""});
  // The connecting status is set at once inside Apply, before any event loop runs.
  EXPECT_EQ(connection.Status(), "Connecting to " + address + "…");
  ASSERT_TRUE(StatusBecomes(connection, "Publishing to " + address));

  TelemetrySample sample;
  sample.Link = LinkKind::VaruUsb;
  sample.Record.BatteryVoltage = 12.5f;
  sample.Record.BatteryVoltageValid = true;
  connection.Publish(sample);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.messages.size() == 1; }, 5000));

  server.GoAway();
  ASSERT_TRUE(StatusBecomes(connection, "Cannot reach " + address + "; trying again"));
  // Listening again on the same port keeps the address the connection is retrying valid.
  server.Listen(port);
  ASSERT_TRUE(StatusBecomes(connection, "Publishing to " + address));

  connection.Apply({false, address, ""});
  EXPECT_EQ(connection.Status(), "Not publishing");
  // Once publishing is off, Publish must send nothing, so the server still holds one message.
  connection.Publish(sample);
  QTest::qWait(50);
  EXPECT_EQ(server.messages.size(), 1u);
  // One change per awaited status: connecting, publishing, cannot reach, publishing again, and not
  // publishing.
  EXPECT_EQ(changes.size(), 5);
}

TEST(SignalKConnectionTest, ARefusalStaysTheStatusThroughTheRetries) {
  testkit::SignalKStream server;
  server.Listen();
  server.RefuseEveryone();
  SignalKConnection connection = ShortWaits();
  connection.Apply({true, server.Address(), "wrong"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return connection.Status().contains("refused"); }, 5000));
  EXPECT_TRUE(connection.Status().startsWith(server.Address() + " refused the connection: 403"))
      << connection.Status().toStdString();
  const QString refusal = connection.Status();
  // With 10 to 20 ms waits, 100 ms covers several retries, yet the refusal text must stay the
  // status throughout.
  QTest::qWait(100);
  EXPECT_EQ(connection.Status(), refusal);
  // A new token is a new start.
  connection.Apply({true, server.Address(), "another"});
  EXPECT_EQ(connection.Status(), "Connecting to " + server.Address() + "…");
}

}  // namespace
}  // namespace korva
