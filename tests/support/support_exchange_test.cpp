/*
 * Checks SupportExchange's single HTTP round trip. ExchangeWithSupport puts the percent-encoded
 * message into a GET query, then returns the message cut from the page, or std::nullopt when the
 * exchange fails. A ScriptedSupportServer on loopback records each request's target, decoded
 * message and headers, and NetworkClock supplies the time that the request limit is measured on.
 * Further tests cover the cookie sent back, TLS trust through Qt's default SSL configuration, the
 * RequestRunning signal and the environment override of the server address.
 */
#include "support/support_exchange.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>

#include "support/support_address.h"
#include "tests/testkit/network_clock.h"
#include "tests/testkit/support_server.h"

namespace korva {
namespace {

class SupportExchangeTest : public testing::Test {
 protected:
  testkit::ScriptedSupportServer server;
  testkit::NetworkClock clock;
  // Declared after the server so that the server's Url is available when the exchange is built.
  SupportExchange exchange{clock, QString::fromStdString(server.Url())};
};

// The headers are fixed: only accept and user-agent are checked for their values, and credential,
// cookie and body headers are absent on a first request.
TEST_F(SupportExchangeTest, TheRequestIsAPlainGetWithTheFixedHeaders) {
  server.Say("21Hi_there");
  EXPECT_EQ(exchange.ExchangeWithSupport("20Hello_world"), "21Hi_there");
  ASSERT_EQ(server.requests.size(), 1u);
  const auto& request = server.requests[0];
  EXPECT_EQ(request.Target, "/support.php?data=20Hello_world");
  EXPECT_EQ(request.Message, "20Hello_world");
  EXPECT_EQ(request.Headers.at("accept"), "text/html, */*");
  EXPECT_EQ(request.Headers.at("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
  for (const char* absent : {"content-type", "authorization", "cookie", "proxy-authorization"})
    EXPECT_EQ(request.Headers.count(absent), 0u) << absent;
}

// Sub-delimiters are percent-encoded, so a server that reads "+" in a query as a space still gets the
// message.
TEST_F(SupportExchangeTest, TheMessageIsPercentEncodedInTheQuery) {
  // "$!()*+" are percent-encoded, while digits, ".", "-" and "_" pass unchanged. An empty message
  // goes out as "nil".
  const std::string message = "00" + std::string("13.800$-1$!()*+_");
  exchange.ExchangeWithSupport(message);
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0].Target, "/support.php?data=0013.800%24-1%24%21%28%29%2A%2B_");
  EXPECT_EQ(server.requests[0].Message, message);
  exchange.ExchangeWithSupport("");
  EXPECT_EQ(server.requests[1].Message, "nil");
}

// Each request carries the cookie from the previous response, so the second request sends "boat=1"
// and the third sends "boat=2".
TEST_F(SupportExchangeTest, TheServersCookieIsSentBackForTheRestOfTheRun) {
  for (int poll = 0; poll < 3; ++poll) exchange.ExchangeWithSupport("00nil");
  ASSERT_EQ(server.requests.size(), 3u);
  EXPECT_EQ(server.requests[1].Headers.at("cookie"), "boat=1");
  EXPECT_EQ(server.requests[2].Headers.at("cookie"), "boat=2");
}

// The message is the text after "<body>" and its line break ("\r\n" or "\n") up to "</body>". A
// "nil" page yields an empty string, and a page without a body or without a closing tag yields
// nullopt.
TEST_F(SupportExchangeTest, APageIsCutToItsMessage) {
  server.SayPage("<html><body>\r\n01!</body></html>");
  server.SayPage("<html><body>\nnil</body></html>");
  server.SayPage("<html>no body here</html>");
  server.SayPage("<html><body>\n01!");
  EXPECT_EQ(exchange.ExchangeWithSupport("00nil"), "01!");
  EXPECT_EQ(exchange.ExchangeWithSupport("00nil"), "");
  EXPECT_EQ(exchange.ExchangeWithSupport("00nil"), std::nullopt);
  EXPECT_EQ(exchange.ExchangeWithSupport("00nil"), std::nullopt);
}

TEST_F(SupportExchangeTest, AnErrorStatusOrAnOversizedPageIsAFailedExchange) {
  for (const auto behaviour : {testkit::ScriptedSupportServer::Behaviour::ServerError,
                               testkit::ScriptedSupportServer::Behaviour::HugePage}) {
    server.behaviour = behaviour;
    EXPECT_EQ(exchange.ExchangeWithSupport("00nil"), std::nullopt);
    // Busy() is false after each failure, so the next exchange can start.
    EXPECT_FALSE(exchange.Busy());
  }
}

TEST_F(SupportExchangeTest, AServerThatNeverAnswersIsGivenUpAfterTwentySeconds) {
  server.behaviour = testkit::ScriptedSupportServer::Behaviour::NeverAnswer;
  const auto started = clock.Now();
  EXPECT_EQ(exchange.ExchangeWithSupport("00nil"), std::nullopt);
  // The give-up time lies between the limit and the limit plus 100 ms, as measured on the test
  // clock.
  EXPECT_GE(clock.Now() - started, kSupportRequestTimeLimit);
  EXPECT_LT(clock.Now() - started, kSupportRequestTimeLimit + std::chrono::milliseconds{100});
  // The client is free again: the next request goes out and is answered.
  server.behaviour = testkit::ScriptedSupportServer::Behaviour::Answer;
  server.Say("21back");
  EXPECT_EQ(exchange.ExchangeWithSupport("00nil"), "21back");
}

TEST(SupportExchangeNoServerTest, ARefusedConnectionIsAFailedExchange) {
  // Listening and then closing yields a local port with nothing behind it, so the connection is
  // refused.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  const quint16 port = closed.serverPort();
  closed.close();
  testkit::NetworkClock clock;
  SupportExchange exchange(clock, QStringLiteral("http://127.0.0.1:%1/support.php?data=").arg(port));
  QSignalSpy running(&exchange, &SupportExchange::RequestRunning);
  EXPECT_EQ(exchange.ExchangeWithSupport("00nil"), std::nullopt);
  // Even a refused connection emits RequestRunning exactly twice, true and then false.
  ASSERT_EQ(running.size(), 2);
  EXPECT_TRUE(running[0][0].toBool());
  EXPECT_FALSE(running[1][0].toBool());
}

// A server whose certificate the system trusts (here: added to the trusted ones for the test) is reached
// over TLS; one it does not trust is not.
TEST(SupportExchangeSecureTest, AnHttpsServerIsReachedOnlyWithATrustedCertificate) {
  // KORVA_TLS_DIR is a string literal, so the path is joined at compile time.
  const QString certificate = KORVA_TLS_DIR "/loopback.crt";
  testkit::ScriptedSupportServer server(certificate, KORVA_TLS_DIR "/loopback.key");
  testkit::NetworkClock clock;
  server.Say("21over_TLS");
  ASSERT_TRUE(server.Url().starts_with("https://"));
  {
    // This client is built and used while the default configuration still lacks the test
    // certificate, so its handshake fails.
    SupportExchange untrusting(clock, QString::fromStdString(server.Url()));
    EXPECT_EQ(untrusting.ExchangeWithSupport("00nil"), std::nullopt);
  }
  const QSslConfiguration system = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = system;
  trusting.addCaCertificates(QSslCertificate::fromPath(certificate));
  // Changes the process-wide default, which is restored below, so later tests do not trust the
  // test certificate.
  QSslConfiguration::setDefaultConfiguration(trusting);
  SupportExchange exchange(clock, QString::fromStdString(server.Url()));
  EXPECT_EQ(exchange.ExchangeWithSupport("00nil"), "21over_TLS");
  QSslConfiguration::setDefaultConfiguration(system);
}

TEST(SupportAddressTest, TheEnvironmentChoosesTheServerOverTheBuiltInOne) {
  QProcessEnvironment environment;
  // An empty environment yields the built-in address.
  EXPECT_TRUE(SupportUrl(environment).endsWith(QStringLiteral("/support.php?data=")));
  environment.insert(QStringLiteral("KORVA_TAV_SUPPORT_URL"),
                     QStringLiteral("https://relay.example/support.php?data="));
  EXPECT_EQ(SupportUrl(environment), QStringLiteral("https://relay.example/support.php?data="));
}

}  // namespace
}  // namespace korva
