/*
 * Checks the relay's command line both from outside and from inside. RunRelay starts the built
 * relay binary as a child process, writes optional standard input, closes it and collects the exit
 * code and both output streams. The parsing test calls ParseCommandLine directly and reads the
 * chosen command out of the returned variant. The add-technician and serve tests then reach a live
 * relay through the shared harness, so a stored password is checked by a real sign-in and serve's
 * printed port is used by a Boat.
 */
#include "relay/command_line.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "tests/relay/relay_harness.h"

namespace korva::relay {
namespace {

struct Outcome {
  int ExitCode = -1;
  std::string Output;
  std::string Errors;
};

Outcome RunRelay(const QStringList& arguments, const QByteArray& input = {}) {
  QProcess process;
  process.start(KORVA_RELAY_PATH, arguments);
  process.write(input);
  // Closing the write channel marks the end of input. The run with no input relies on this to
  // reach its empty-password error instead of waiting for a line that never comes.
  process.closeWriteChannel();
  // A relay that runs past 30 seconds only fails this expectation; the outcome is still returned
  // with whatever output was gathered.
  EXPECT_TRUE(process.waitForFinished(30'000)) << "the relay did not end";
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

TEST(RelayCommandLineTest, UsageErrorsEndWithStatusTwoAndSayWhy) {
  struct Case {
    QStringList arguments;
    const char* says;
  };
  // Each case pairs arguments with a fragment of the expected error text, and every case must also
  // print the usage. The two --listen cases show a value without a colon and a port above 65535
  // (99999) both refused.
  const Case cases[] = {
      {{}, "no command"},
      {{"launch"}, "unknown command: launch"},
      {{"serve"}, "serve needs --data"},
      {{"serve", "--data"}, "--data needs a value"},
      {{"serve", "--data", "/tmp/x", "--listen", "8080"}, "--listen wants ADDRESS:PORT"},
      {{"serve", "--data", "/tmp/x", "--listen=127.0.0.1:99999"}, "--listen wants ADDRESS:PORT"},
      {{"serve", "--data", "/tmp/x", "--verbose"}, "unknown argument: --verbose"},
      {{"add-technician", "--data", "/tmp/x"}, "needs a NAME"},
      {{"add-technician", "tess"}, "needs --data"},
      {{"add-technician", "tess", "tom", "--data", "/tmp/x"}, "unknown argument: tom"},
      {{"add-technician", "te ss", "--data", "/tmp/x"}, "a technician's name"},
      {{"add-technician", "tess", "--data"}, "--data needs a value"},
      {{"add-technician", "tess", "--data", "/tmp/x", "--listen", "127.0.0.1:1"},
       "unknown argument: --listen"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunRelay(c.arguments);
    EXPECT_EQ(outcome.ExitCode, kExitUsage) << c.arguments.join(' ').toStdString();
    EXPECT_NE(outcome.Errors.find(c.says), std::string::npos) << outcome.Errors;
    EXPECT_NE(outcome.Errors.find("usage:"), std::string::npos);
  }
}

TEST(RelayCommandLineTest, HelpAnswersWithTheUsage) {
  // Help works alone and after a command, answering on standard output with status 0.
  for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"serve", "--help"}}) {
    const Outcome outcome = RunRelay(arguments);
    EXPECT_EQ(outcome.ExitCode, 0);
    EXPECT_NE(outcome.Output.find("korva-support-relay serve --data DIR [--listen ADDRESS:PORT]"),
              std::string::npos);
  }
}

TEST(RelayCommandLineTest, OptionsTakeTheirValueAfterASpaceOrAnEqualsSign) {
  // The --listen=VALUE and --data VALUE forms mix in one call, in any order.
  const auto serve =
      std::get<ServeCommand>(ParseCommandLine({"serve", "--listen=0.0.0.0:9000", "--data", "d"}));
  EXPECT_EQ(serve.Data, "d");
  EXPECT_EQ(serve.Host, "0.0.0.0");
  EXPECT_EQ(serve.Port, 9000);
  const auto defaults = std::get<ServeCommand>(ParseCommandLine({"serve", "--data=d"}));
  EXPECT_EQ(defaults.Host, "127.0.0.1");
  EXPECT_EQ(defaults.Port, 8080);
  // The NAME may come after the options.
  const auto add =
      std::get<AddTechnicianCommand>(ParseCommandLine({"add-technician", "--data", "d", "tess"}));
  EXPECT_EQ(add.Name, "tess");
}

TEST(RelayCommandLineTest, AnAddedTechnicianSignsInWithThePasswordReadFromStandardInput) {
  QTemporaryDir folder;
  const QString data = folder.path() + "/relay-data";
  // A lone newline counts as an empty password, as does no input at all; both end with status 1,
  // not the usage status.
  EXPECT_EQ(RunRelay({"add-technician", "tess", "--data", data}, "\n").ExitCode, 1) << "an empty password";
  const Outcome empty = RunRelay({"add-technician", "tess", "--data", data});
  EXPECT_EQ(empty.ExitCode, 1);
  EXPECT_NE(empty.Errors.find("empty password"), std::string::npos);
  // The password is read up to the newline with its inner space kept, as the later sign-in with
  // "s3cret pass" shows.
  EXPECT_EQ(RunRelay({"add-technician", "tess", "--data", data}, "s3cret pass\n").ExitCode, 0);
  // A second add under the same name fails and keeps the first password, which the 401 for "other"
  // then confirms.
  const Outcome again = RunRelay({"add-technician", "tess", "--data", data}, "other\n");
  EXPECT_EQ(again.ExitCode, 1);
  EXPECT_NE(again.Errors.find("exists already"), std::string::npos);

  ManualClock clock;
  // A relay started in-process on the same data folder finds the technician that the command
  // stored.
  RunningRelay relay(TestOptions(data.toStdString(), clock.AsClock()));
  EXPECT_EQ(Technician(relay.Port()).SignIn("tess", "s3cret pass"), 200);
  EXPECT_EQ(Technician(relay.Port()).SignIn("tess", "other"), 401);
}

TEST(RelayCommandLineTest, ServeListensWhereItIsToldUntilItIsStopped) {
  QTemporaryDir folder;
  QProcess relay;
  // Port 0 lets the system choose. The relay's first line of output ends with the port it got,
  // which is read after the line's last colon.
  relay.start(KORVA_RELAY_PATH, {"serve", "--data", folder.path(), "--listen", "127.0.0.1:0"});
  ASSERT_TRUE(relay.waitForReadyRead(10'000));
  const std::string line = relay.readLine().toStdString();
  const std::size_t colon = line.rfind(':');
  ASSERT_NE(colon, std::string::npos) << line;
  Boat boat(std::stoi(line.substr(colon + 1)));
  EXPECT_EQ(boat.Send(SupportMessage{KindChat, kOriginProgram, "hello"}), "nil");
  // terminate asks the relay to stop; the test expects a normal exit with status 0 and the
  // database file left in the data folder.
  relay.terminate();
  ASSERT_TRUE(relay.waitForFinished(10'000));
  EXPECT_EQ(relay.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(relay.exitCode(), 0);
  EXPECT_TRUE(QFile::exists(folder.path() + "/relay.db"));
}

TEST(RelayCommandLineTest, ServeRefusesAPortAnotherRelayHolds) {
  QTemporaryDir first;
  QTemporaryDir second;
  ManualClock clock;
  // The holder binds its port first, so the child relay's attempt on the same port must fail with
  // status 1 and name the address.
  RunningRelay holder(TestOptions(first.path().toStdString(), clock.AsClock()));
  const Outcome outcome =
      RunRelay({"serve", "--data", second.path(), "--listen", QString("127.0.0.1:%1").arg(holder.Port())});
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_NE(outcome.Errors.find("cannot listen on 127.0.0.1:"), std::string::npos) << outcome.Errors;
}

}  // namespace
}  // namespace korva::relay
