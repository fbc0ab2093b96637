#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "app/window_command_line.h"

namespace korva {
namespace {

// The environment of a session without a screen: Qt would find nothing to open a window on.
QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  return environment;
}

TEST(AppProcessTest, CommandLinesThatOpenNoWindow) {
  struct Case {
    QStringList arguments;
    bool offscreen;
    int exitCode;
    QByteArray output;
    QByteArray errors;
  };
  const QByteArray usage = QByteArray::fromStdString(WindowUsage());
  const Case cases[] = {
      {{"--help"}, false, 0, QByteArray::fromStdString(WindowHelp()), ""},
      {{"--demo", "--version"}, false, 0, "korva-tav " KORVA_VERSION "\n", ""},
      {{"--demo"}, false, 1, "", kNoDisplayMessage},
      {{"--frob"}, true, 2, "", "korva-tav: unknown option '--frob'\n" + usage},
      {{"-platform", "offscreen", "--demo=nowhere"},
       false,
       2,
       "",
       "korva-tav: unknown demo scenario 'nowhere'\n" + usage},
  };
  // Qt warns on standard error without a private runtime folder.
  QTemporaryDir runtime;
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    if (c.offscreen) environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(KORVA_TAV_PATH, c.arguments);
    ASSERT_TRUE(process.waitForFinished(20'000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.exitCode);
    EXPECT_EQ(process.readAllStandardOutput(), c.output);
    EXPECT_EQ(process.readAllStandardError(), c.errors);
  }
}

// Private preference and runtime folders for the window, so runs neither see nor disturb the user's.
struct Session {
  Session() {
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
  }
  QString Lock() const { return runtime.filePath("korva-tav.lock"); }

  QTemporaryDir config;
  QTemporaryDir runtime;
  QProcessEnvironment environment = WithoutDisplay();
};

// Waits until the condition holds or the process ends; true when it holds.
template <typename Condition>
bool WaitWhileRunning(QProcess& process, Condition condition) {
  process.waitForStarted();
  const QDeadlineTimer deadline(20'000);
  while (!condition() && process.state() == QProcess::Running && !deadline.hasExpired())
    process.waitForFinished(25);
  return condition();
}

// From the moment the process blocks SIGTERM, the signal waits for its event loop instead of killing it.
bool BlocksSigterm(const QProcess& process) {
  QFile status(QStringLiteral("/proc/%1/status").arg(process.processId()));
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("SigBlk:"))
      return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
  }
  return false;
}

void EndAndExpectStatus0(QProcess& process, int signal) {
  kill(static_cast<pid_t>(process.processId()), signal);
  ASSERT_TRUE(process.waitForFinished(10'000))
      << "the program started with " << process.arguments().join(" ").toStdString()
      << " did not end; it said: " << process.readAllStandardError().toStdString();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

// The end of a session closes the window the normal way: its close handler saves the preferences, and
// the single-instance lock is given back.
TEST(AppProcessTest, EndingSignalsCloseTheWindowTheNormalWay) {
  struct Case {
    int signal;
    QStringList arguments;
  };
  const Case cases[] = {
      {SIGTERM, {"--demo"}},
      {SIGINT, {"-platform", "offscreen", "--demo=faults"}},
      {SIGHUP, {"--demo", "-style", "fusion", "-platform", "offscreen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    Session session;
    if (!c.arguments.contains("-platform")) session.environment.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess process;
    process.setProcessEnvironment(session.environment);
    process.start(KORVA_TAV_PATH, c.arguments);
    ASSERT_TRUE(WaitWhileRunning(process, [&] { return QFile::exists(session.Lock()); }))
        << process.readAllStandardError().toStdString();
    EndAndExpectStatus0(process, c.signal);
    QFile preferences(session.config.filePath("Brindale/TAV.conf"));
    ASSERT_TRUE(preferences.open(QIODevice::ReadOnly)) << "the preferences were not saved";
    EXPECT_TRUE(preferences.readAll().contains("ShowTemperatureC="));
    EXPECT_FALSE(QFile::exists(session.Lock()));
  }
}

// A second start waits in its modal refusal; the end of the session dismisses it like the OK button, and
// the first instance runs on with its lock.
TEST(AppProcessTest, ASecondStartShowingItsRefusalEndsOnSigterm) {
  Session session;
  session.environment.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess first;
  first.setProcessEnvironment(session.environment);
  first.start(KORVA_TAV_PATH, {"--demo"});
  ASSERT_TRUE(WaitWhileRunning(first, [&] { return QFile::exists(session.Lock()); }));
  QProcess second;
  second.setProcessEnvironment(session.environment);
  second.start(KORVA_TAV_PATH, {"--demo"});
  ASSERT_TRUE(WaitWhileRunning(second, [&] { return BlocksSigterm(second); }));
  EndAndExpectStatus0(second, SIGTERM);
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(QFile::exists(session.Lock()));
  EndAndExpectStatus0(first, SIGTERM);
}

}  // namespace
}  // namespace korva
