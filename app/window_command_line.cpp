/*
 * Turns the window program's arguments, left once Qt has taken its own, into a WindowCommandLine,
 * and supplies its help, usage and version texts and a display check. Parsing makes two passes: a
 * scan for --help or --version anywhere, which returns at once, then an ordered walk that fills
 * the demo, replay, speed and notify fields and stops at the first error. The rules between
 * options are tested after the walk. IsLiveRun and PostsDesktopNotices only read the parsed
 * result.
 */
#include "app/window_command_line.h"

#include <algorithm>

#include "history/data_log_recording.h"
#include "sim/scenario.h"

namespace korva {

WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments) {
  // Only exact matches count, so "--help=x" is not a request for help and falls to the walk as an
  // unknown option.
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
  bool speedGiven = false;
  // The loop ends as soon as an error is set, so only the first problem is reported.
  for (std::size_t i = 0; i < arguments.size() && command.error.empty(); ++i) {
    const std::string& argument = arguments[i];
    // A value after "=" or as the next argument.
    const auto value = [&](std::string_view option) -> std::optional<std::string> {
      if (argument.starts_with(std::string(option) + "=")) return argument.substr(option.size() + 1);
      // i is captured by reference, so taking the next argument as the value also makes the loop
      // skip it; "--replay" as the last argument gives "--replay needs a value".
      if (argument == option && i + 1 < arguments.size()) return arguments[++i];
      command.error = std::string(option) + " needs a value";
      return std::nullopt;
    };
    // As in the command-line tool, the last demo option wins.
    if (argument == "--demo" || argument.starts_with("--demo=")) {
      const std::string scenario =
          argument == "--demo" ? std::string(sim::kDefaultScenarioName) : argument.substr(7);
      // The name is stored even when unknown; the error branch at the end clears it again.
      if (!sim::ScenarioFromName(scenario)) command.error = "unknown demo scenario '" + scenario + "'";
      command.demoScenario = scenario;
    } else if (argument == "--replay" || argument.starts_with("--replay=")) {
      command.replayFile = value("--replay").value_or("");
    } else if (argument == "--notify") {
      command.notify = true;
    } else if (argument == "--speed" || argument.starts_with("--speed=")) {
      speedGiven = true;
      if (const auto text = value("--speed")) {
        const auto speed = ParseReplaySpeed(*text);
        if (!speed) command.error = std::string("--speed needs ") + kReplaySpeedWanted;
        // A refused speed falls back to 1, but the error already set ends the run as a usage
        // error.
        command.replaySpeed = speed.value_or(1);
      }
    } else {
      // For example "-x" gives "unknown option '-x'" and "log.txt" gives "unexpected argument
      // 'log.txt'".
      command.error =
          (argument.starts_with("-") ? "unknown option '" : "unexpected argument '") + argument + "'";
    }
  }
  // Checked after the walk so the order of options does not matter: "--speed 2 --replay a.log" is
  // accepted, "--replay a.log --demo" is refused.
  if (command.error.empty() && speedGiven && command.replayFile.empty())
    command.error = "--speed needs --replay";
  if (command.error.empty() && !command.replayFile.empty() && command.demoScenario)
    command.error = "--replay and --demo exclude each other";
  // A usage error keeps no demo or replay choice, so IsLiveRun on it reports a live run.
  if (!command.error.empty()) {
    command.action = WindowCommandLine::Action::UsageError;
    command.demoScenario.reset();
    command.replayFile.clear();
  }
  return command;
}

bool IsLiveRun(const WindowCommandLine& command) {
  return !command.demoScenario && command.replayFile.empty();
}

// --notify adds notices to demo and replay runs; it changes nothing for a live run.
bool PostsDesktopNotices(const WindowCommandLine& command) { return command.notify || IsLiveRun(command); }

std::string WindowUsage() {
  return "Usage: korva-tav [--demo[=" + sim::JoinedScenarioNames("|") +
         "] | --replay FILE [--speed N]] [--notify] [Qt options]\n"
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
         "  --replay FILE       play a data log back instead of a link, as its rows were recorded\n"
         "  --speed N           play it N times as fast (0.1 to 1000, default 1)\n"
         "  --notify            post desktop notifications in demo and replay runs as well\n"
         "  --help              show this help\n"
         "  --version           show the version\n"
         "\n"
         "Qt's own options (-platform, -display, -style, ...) are accepted. Without a display,\n"
         "korva-tav-cli shows the telemetry and the window's state in the terminal.\n";
}

// KORVA_VERSION must expand to a string literal, since it is joined to its neighbours at compile
// time.
std::string WindowVersion() { return "korva-tav " KORVA_VERSION "\n"; }

bool DisplayAvailable(const std::vector<std::string>& arguments, const QProcessEnvironment& environment) {
  // Any one of the three being non-empty is enough; QT_QPA_PLATFORM counts whatever platform it
  // names.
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
