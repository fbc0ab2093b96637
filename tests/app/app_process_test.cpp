#include <gtest/gtest.h>

#include <QProcess>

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    QProcessEnvironment environment = WithoutDisplay();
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

}  // namespace
}  // namespace korva
