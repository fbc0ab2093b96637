#include "app/window_command_line.h"

#include <algorithm>

#include "sim/scenario.h"

namespace korva {

WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments) {
  const auto given = [&arguments](std::initializer_list<std::string_view> names) {
    return std::ranges::any_of(arguments, [names](const std::string& argument) {
      return std::ranges::find(names, argument) != names.end();
    });
  };
  WindowCommandLine command;
  if (given({"--help", "-h"})) {
    command.action = WindowCommandLine::Action::Help;
    return command;
  }
  if (given({"--version"})) {
    command.action = WindowCommandLine::Action::Version;
    return command;
  }
  for (const std::string& argument : arguments) {
    // As in the command-line tool, the last demo option wins.
    if (argument == "--demo" || argument.starts_with("--demo=")) {
      const std::string scenario =
          argument == "--demo" ? std::string(sim::kDefaultScenarioName) : argument.substr(7);
      if (!sim::ScenarioFromName(scenario)) command.error = "unknown demo scenario '" + scenario + "'";
      command.demoScenario = scenario;
    } else {
      command.error =
          (argument.starts_with("-") ? "unknown option '" : "unexpected argument '") + argument + "'";
    }
    if (!command.error.empty()) {
      command.action = WindowCommandLine::Action::UsageError;
      command.demoScenario.reset();
      return command;
    }
  }
  return command;
}

std::string WindowUsage() {
  return "Usage: korva-tav [--demo[=" + sim::JoinedScenarioNames("|") +
         "]] [Qt options]\n"
         "       korva-tav --help | --version\n";
}

std::string WindowHelp() {
  return WindowUsage() +
         "\n"
         "Opens the window and looks for a Linkora on USB, then over Bluetooth.\n"
         "\n"
         "  --demo[=SCENARIO]   run on the simulated Linkora instead of a device (default " +
         std::string(sim::kDefaultScenarioName) +
         ")\n"
         "  --help              show this help\n"
         "  --version           show the version\n"
         "\n"
         "Qt's own options (-platform, -display, -style, ...) are accepted. Without a display,\n"
         "korva-tav-cli shows the telemetry and the window's state in the terminal.\n";
}

std::string WindowVersion() { return "korva-tav " KORVA_VERSION "\n"; }

bool DisplayAvailable(const std::vector<std::string>& arguments, const QProcessEnvironment& environment) {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    if (!environment.value(QString::fromLatin1(name)).isEmpty()) return true;
  }
  // Qt takes its options with one dash or two, each followed by its value.
  for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    if (option == "-platform" || option == "--platform" || option == "-display" || option == "--display")
      return true;
  }
  return false;
}

}  // namespace korva
