// What the title bar shows is what the X server holds for the window, not what the widget was told:
// the demo window runs on a private Xvfb screen and its title is read back with xwininfo.

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace korva {
namespace {

constexpr int kPatienceMs = 60'000;

// A display number that no X server on this machine uses.
int FreeDisplay() {
  for (int display = 90; display < 200; ++display) {
    if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) &&
        !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display))) {
      return display;
    }
  }
  return -1;
}

class WindowTitleTest : public testing::Test {
 protected:
  ~WindowTitleTest() override {
    for (QProcess* process : {&window_, &server_}) {
      process->terminate();
      process->waitForFinished(kPatienceMs);
    }
  }

  bool StartServer() {
    const int number = FreeDisplay();
    if (number < 0) return false;
    display_ = QStringLiteral(":%1").arg(number);
    server_.start(QStringLiteral("Xvfb"), {display_, "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(number);
    for (QDeadlineTimer deadline(kPatienceMs); !deadline.hasExpired(); QThread::msleep(20)) {
      if (QFile::exists(socket)) return true;
    }
    return false;
  }

  void StartWindow(const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", display_);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("XDG_RUNTIME_DIR", home_.filePath("runtime"));
    environment.insert("XDG_CONFIG_HOME", home_.filePath("config"));
    QFile::Permissions privateFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QDir().mkpath(home_.filePath("runtime"));
    QFile::setPermissions(home_.filePath("runtime"), privateFolder);
    window_.setProcessEnvironment(environment);
    window_.start(KORVA_TAV_PATH, arguments);
  }

  // The names of every window on the screen.
  QStringList WindowNames() {
    QProcess lister;
    lister.start(QStringLiteral("xwininfo"), {"-display", display_, "-root", "-tree"});
    lister.waitForFinished(kPatienceMs);
    QStringList names;
    static const QRegularExpression quoted(QStringLiteral("0x[0-9a-f]+ \"([^\"]*)\""));
    for (const auto& match : quoted.globalMatch(QString::fromUtf8(lister.readAllStandardOutput()))) {
      names << match.captured(1);
    }
    return names;
  }

  // The first title of the program's main window that starts with `prefix`.
  QString TitleStartingWith(const QString& prefix) {
    for (QDeadlineTimer deadline(kPatienceMs); !deadline.hasExpired(); QThread::msleep(50)) {
      for (const QString& name : WindowNames()) {
        if (name.startsWith(prefix)) return name;
      }
    }
    return {};
  }

  QTemporaryDir home_;
  QString display_;
  QProcess server_;
  QProcess window_;
};

TEST_F(WindowTitleTest, TheTitleBarCarriesTheCaptionAlone) {
  ASSERT_TRUE(StartServer()) << "Xvfb did not start";
  StartWindow({"--demo"});
  EXPECT_EQ(TitleStartingWith("KORVA-TAV [Linkora Varu").toStdString(), "KORVA-TAV [Linkora Varu connected]")
      << window_.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace korva
