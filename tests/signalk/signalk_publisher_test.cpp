/*
 * Drives a SignalKPublisher against an in-process testkit Signal K stream server over loopback.
 * The tests check the handshake request, one JSON delta per sample that has a link, reconnection
 * after the server drops, and that a refused handshake raises Refused only once. Each test owns
 * its own server and publisher. The QSignalSpy and qWaitFor waits run the Qt event loop while the
 * sockets connect and messages flow.
 */
#include "signalk/signalk_publisher.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "tests/testkit/signalk_stream.h"

namespace korva {
namespace {

using std::chrono::milliseconds;

// Only the link and the battery voltage are set. The tests read the voltage back from the first
// value of the first update.
TelemetrySample BatterySample(float volts) {
  TelemetrySample sample;
  sample.Link = LinkKind::VaruUsb;
  sample.Record.BatteryVoltage = volts;
  sample.Record.BatteryVoltageValid = true;
  return sample;
}

double SentVoltage(const QString& message) {
  const QJsonObject delta = QJsonDocument::fromJson(message.toUtf8()).object();
  // Indexing a key that is not there gives an undefined value, so a delta that does not have this
  // shape reads as 0 instead of failing.
  return delta["updates"][0]["values"][0]["value"].toDouble();
}

TEST(SignalKPublisherTest, SendsADeltaPerSampleWithTheTokenAndComesBackAfterTheServerWentAway) {
  testkit::SignalKStream server;
  server.Listen();
  const quint16 port = server.Port();
  // The short backoff durations keep the reconnect attempts well inside the five-second waits.
  SignalKPublisher publisher(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)), "secret",
                             ReconnectBackoff(milliseconds{10}, milliseconds{40}));
  QSignalSpy connected(&publisher, &SignalKPublisher::Connected);
  QSignalSpy disconnected(&publisher, &SignalKPublisher::Disconnected);
  publisher.Start();
  ASSERT_TRUE(connected.wait(5000));
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0].url().path(), "/signalk/v1/stream");
  EXPECT_EQ(server.requests[0].url().query(), "subscribe=none");
  EXPECT_EQ(server.requests[0].rawHeader("Authorization"), "Bearer secret");

  publisher.Publish(BatterySample(12.5f));
  TelemetrySample noLink = BatterySample(12.6f);
  noLink.Link = LinkKind::None;
  // A sample with LinkKind::None must be dropped: the wait below needs exactly one message, and
  // that message must carry 12.5.
  publisher.Publish(noLink);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.messages.size() == 1; }, 5000));
  EXPECT_DOUBLE_EQ(SentVoltage(server.messages[0]), 12.5);

  server.GoAway();
  ASSERT_TRUE(disconnected.wait(5000));
  // This sample is published while disconnected. The later check that the second message is 13.1
  // shows it is not delivered after reconnecting.
  publisher.Publish(BatterySample(11.0f));
  // Several failed attempts at the short waits before the server comes back.
  QTest::qWait(100);
  // Listening again on the same port lets the publisher's retries to its fixed URL succeed.
  server.Listen(port);
  ASSERT_TRUE(connected.wait(5000));
  publisher.Publish(BatterySample(13.1f));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.messages.size() == 2; }, 5000));
  EXPECT_DOUBLE_EQ(SentVoltage(server.messages[1]), 13.1);
}

TEST(SignalKPublisherTest, ARefusedHandshakeIsToldOnceWithTheServersReason) {
  testkit::SignalKStream server;
  server.Listen();
  server.RefuseEveryone();
  SignalKPublisher publisher(QUrl(server.Address()), "wrong",
                             ReconnectBackoff(milliseconds{10}, milliseconds{10}));
  QSignalSpy refused(&publisher, &SignalKPublisher::Refused);
  publisher.Start();
  ASSERT_TRUE(refused.wait(5000));
  // The reason must begin with the HTTP status, 403 here.
  EXPECT_TRUE(refused[0][0].toString().startsWith("403")) << refused[0][0].toString().toStdString();
  // Later refusals at every retry are not told again.
  QTest::qWait(100);
  EXPECT_EQ(refused.size(), 1);
}

}  // namespace
}  // namespace korva
