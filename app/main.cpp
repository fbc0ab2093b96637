#include <QApplication>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QProxyStyle>
#include <QScreen>
#include <QSettings>
#include <cstdio>

#include "app/main_window.h"
#include "app/message_box_notifier.h"
#include "app/single_instance.h"
#include "app/window_command_line.h"
#include "history/data_log_recording.h"
#include "notify/session_bus_notices.h"
#include "platform/system_clock.h"
#include "platform/termination_signals.h"
#include "runtime/runtime.h"

namespace {

// Hints come up after 400 ms.
class HintTimingStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ToolTip_WakeUpDelay) return 400;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

// The window as the command line wants it, brought forward whenever a later start asks.
void ShowWindow(korva::TMainTAVForm& window, const korva::WindowCommandLine& command,
                korva::DesktopNotices& notices, const korva::InstanceListener& listener) {
  if (korva::PostsDesktopNotices(command)) window.PostAlertsTo(notices);
  // Simulated or recorded readings would mix with the boat's own on its network unless asked for.
  if (korva::IsLiveRun(command)) window.PublishToSignalKAsStored();
  if (command.demoScenario) window.ShowDemoScenario(QString::fromStdString(*command.demoScenario));
  QObject::connect(&listener, &korva::InstanceListener::BringToFrontRequested, &window,
                   &korva::TMainTAVForm::BringToFront);
  // Filling the screen first keeps the picture full-size where no window manager maximises.
  window.setGeometry(window.screen()->availableGeometry());
  window.showMaximized();
}

}  // namespace

int main(int argc, char** argv) {
  // Qt's platform plugins start threads; the signals must be blocked in all of them.
  korva::TerminationSignals::BlockTerminationSignals();
  // Help and version need no display, so they are answered before Qt looks for one.
  switch (korva::ParseWindowCommandLine(Arguments(argc, argv)).action) {
    case korva::WindowCommandLine::Action::Help:
      std::fputs(korva::WindowHelp().c_str(), stdout);
      return 0;
    case korva::WindowCommandLine::Action::Version:
      std::fputs(korva::WindowVersion().c_str(), stdout);
      return 0;
    default:
      break;
  }
  // Qt would abort without a display.
  if (!korva::DisplayAvailable(Arguments(argc, argv), QProcessEnvironment::systemEnvironment())) {
    std::fputs(korva::kNoDisplayMessage, stderr);
    return 1;
  }
  QApplication app(argc, argv);
  const korva::WindowCommandLine command = korva::ParseWindowCommandLine(Arguments(argc, argv));
  if (command.action == korva::WindowCommandLine::Action::UsageError) {
    std::fprintf(stderr, "korva-tav: %s\n%s", command.error.c_str(), korva::WindowUsage().c_str());
    return 2;
  }
  QApplication::setOrganizationName(QStringLiteral("Brindale"));
  QApplication::setApplicationName(QStringLiteral("TAV"));
  QApplication::setStyle(new HintTimingStyle);

  // A session that ends closes every window the way the user would, message boxes first, so the main
  // window's close handler saves and releases everything before the event loop ends.
  korva::TerminationSignals termination;
  korva::MessageBoxNotifier notifier;
  bool sessionEnded = false;
  QObject::connect(&termination, &korva::TerminationSignals::Received, [&notifier, &sessionEnded] {
    sessionEnded = true;
    notifier.EndSession();
    QApplication::closeAllWindows();
  });

  const korva::SingleInstance instance;
  if (!instance.Problem().empty()) std::fprintf(stderr, "korva-tav: %s\n", instance.Problem().c_str());
  if (korva::RefuseSecondInstance(instance, notifier)) return 0;
  const korva::InstanceListener listener;
  korva::SystemClock clock;
  korva::Runtime run(clock, command.demoScenario, notifier);
  std::optional<korva::DataLogRecording> recording;
  if (!command.replayFile.empty()) {
    QString problem;
    recording = korva::OpenReplay(QString::fromStdString(command.replayFile), problem);
    if (!recording) {
      std::fprintf(stderr, "korva-tav: %s\n", problem.toLocal8Bit().constData());
      return 1;
    }
    run.Cycle.Replay(*recording, command.replaySpeed);
  }
  QSettings preferences;
  korva::TMainTAVForm window(run.Cycle, run.Session, preferences, notifier);
  notifier.SetParent(&window);
  korva::SessionBusNotices notices;
  ShowWindow(window, command, notices, listener);
  // A termination that came while the window was being made found nothing to close yet.
  if (sessionEnded) {
    window.close();
    return 0;
  }
  QApplication::exec();
  return 0;
}
