#include <QApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QSettings>
#include <cstdio>

#include "app/main_window.h"
#include "app/message_box_notifier.h"
#include "app/single_instance.h"
#include "platform/system_clock.h"
#include "runtime/runtime.h"
#include "sim/scenario.h"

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

// Demo mode is the only option: "--demo" or "--demo=SCENARIO" runs the window on the simulated Linkora.
// Nothing for a command line that asks for anything else.
std::optional<std::optional<std::string>> DemoScenario(int argc, char** argv) {
  if (argc == 1) return std::optional<std::string>();
  if (argc != 2) return std::nullopt;
  const std::string_view option = argv[1];
  const std::string scenario = option == "--demo"              ? std::string(korva::sim::kDefaultScenarioName)
                               : option.starts_with("--demo=") ? std::string(option.substr(7))
                                                               : std::string();
  if (!korva::sim::ScenarioFromName(scenario)) return std::nullopt;
  return std::optional<std::string>(scenario);
}

void PrintUsage() {
  std::fprintf(stderr, "Usage: korva-tav [--demo[=%s]]\n", korva::sim::JoinedScenarioNames("|").c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const auto demo = DemoScenario(argc, argv);
  if (!demo) {
    PrintUsage();
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Brindale"));
  QApplication::setApplicationName(QStringLiteral("TAV"));
  QApplication::setApplicationDisplayName(QStringLiteral("KORVA-TAV"));
  QApplication::setStyle(new HintTimingStyle);

  korva::MessageBoxNotifier notifier;
  const korva::SingleInstance instance;
  if (!instance.Problem().empty()) std::fprintf(stderr, "korva-tav: %s\n", instance.Problem().c_str());
  if (korva::RefuseSecondInstance(instance, notifier)) return 0;
  korva::SystemClock clock;
  korva::Runtime run(clock, *demo, notifier);
  QSettings preferences;
  korva::TMainTAVForm window(run.Cycle, preferences, notifier);
  notifier.SetParent(&window);
  // Filling the screen first keeps the picture full-size where no window manager maximises.
  window.setGeometry(window.screen()->availableGeometry());
  window.showMaximized();
  QApplication::exec();
  return 0;
}
