/*
 * Drives the tool's support command against an in-process ScriptedSupportServer, whose URL reaches
 * the tool through KORVA_TAV_SUPPORT_URL. Typed lines go to the tool's standard input, and the
 * server's replies are awaited on standard output. The requests the server received are checked
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include "tests/testkit/support_server.h"

namespace korva {
namespace {

// The tool's conversation as a boat owner at a terminal has it, with a scripted technician on loopback.
class SupportProcessTest : public testing::Test {
 protected:
  void Start(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KORVA_TAV_SUPPORT_URL", QString::fromStdString(server.Url()));
    process.setProcessEnvironment(environment);
    process.start(KORVA_CLI_PATH, QStringList{"support"} + arguments);
    ASSERT_TRUE(process.waitForStarted());
  }
  // Appends all new standard output to output on each poll, so text already seen stays available
  // to later checks. qWaitFor keeps processing events until the line appears or the time runs out.
  bool Shows(const QByteArray& line, int milliseconds) {
    return QTest::qWaitFor(
        [&] {
          output += process.readAllStandardOutput();
          return output.contains(line);
        },
        milliseconds);
  }
  bool Ends(int milliseconds) {
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, milliseconds);
  }

  testkit::ScriptedSupportServer server;
  QProcess process;
  QByteArray output;
};

TEST_F(SupportProcessTest, LinesTypedGoOutAndTheTechniciansAreShownUntilInputCloses) {
  Start({"--demo=moored"});
  process.write("hello there\n");
  server.Say("21Hi_there");
  EXPECT_TRUE(Shows("Support says: Hi there\n", 10'000)) << output.toStdString();
  // The typed line must be shown before the technician's reply.
  EXPECT_TRUE(output.startsWith("Client says: hello there\n")) << output.toStdString();
  ASSERT_FALSE(server.requests.empty());
  EXPECT_EQ(server.requests[0].Message, "20hello_there");
  // Closing standard input ends the session, which must finish with status 0.
  process.closeWriteChannel();
  ASSERT_TRUE(Ends(5'000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

TEST_F(SupportProcessTest, AnUnreachableServerEndsWithItsMessageAndStatus) {
  // With the server answering errors, the tool ends on its own with status 7, and that one message
  // is all it writes to standard error.
  server.behaviour = testkit::ScriptedSupportServer::Behaviour::ServerError;
  Start({"--demo=moored"});
  ASSERT_TRUE(Ends(10'000));
  EXPECT_EQ(process.exitCode(), 7);
  EXPECT_EQ(process.readAllStandardError(),
            "There is no active Internet connection or support server is down\n");
}

}  // namespace
}  // namespace korva
