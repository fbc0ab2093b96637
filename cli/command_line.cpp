#include "cli/command_line.h"

#include <charconv>

#include "sim/scenario.h"

namespace korva {
namespace {

const std::string kToolUsage =
    "Usage: korva-tav-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  telemetry   print the decoded telemetry as one JSON line per poll\n"
    "  status      print what the main window shows as one JSON line per display tick\n"
    "  log FILE    record the telemetry to a tab-separated data log, one row every 4 seconds\n"
    "\n"
    "Run 'korva-tav-cli COMMAND --help' for the options of a command.\n";

std::string DemoHelp() {
  const std::string names = sim::JoinedScenarioNames(", ");
  return "  --demo[=SCENARIO]   use the simulated Linkora instead of a device (" + names +
         "; default twin)\n";
}

std::string CommandUsage(CliCommandKind kind) {
  if (kind == CliCommandKind::Status) {
    return "Usage: korva-tav-cli status [--demo[=SCENARIO]] [--samples N] [--timeout SECONDS] "
           "[--celsius|--fahrenheit]\n"
           "\n"
           "Runs the acquisition cycle and prints, after every 300 ms display tick, the caption, the\n"
           "commands' states, the status lines and every gauge and pipe as one JSON object per line.\n"
           "\n" +
           DemoHelp() +
           "  --samples N         stop after N lines (default: until interrupted)\n"
           "  --timeout SECONDS   give up after SECONDS with exit status 3\n"
           "  --celsius, --fahrenheit\n"
           "                      the temperature unit (default: the stored preference)\n"
           "  --help              show this help\n";
  }
  if (kind == CliCommandKind::Telemetry) {
    return "Usage: korva-tav-cli telemetry [--demo[=SCENARIO]] [--samples N] [--timeout SECONDS]\n"
           "\n"
           "Runs the acquisition cycle and prints one JSON object per line after every poll.\n"
           "\n" +
           DemoHelp() +
           "  --samples N         stop after N lines (default: until interrupted)\n"
           "  --timeout SECONDS   give up after SECONDS with exit status 3\n"
           "  --help              show this help\n";
  }
  return "Usage: korva-tav-cli log FILE [--demo[=SCENARIO]] [--rows N]\n"
         "\n"
         "Appends a header line to FILE (creating it if needed), then one row every 4 seconds\n"
         "until N rows are written or the tool is interrupted.\n"
         "\n" +
         DemoHelp() +
         "  --rows N            stop after N rows (default: until interrupted)\n"
         "  --help              show this help\n";
}

CliParse HelpText(std::string text) { return CliParse{std::nullopt, std::move(text), {}}; }
CliParse UsageError(std::string text) { return CliParse{std::nullopt, {}, std::move(text)}; }
CliParse Chosen(CliCommand command) { return CliParse{std::move(command), {}, {}}; }

template <typename Number>
std::optional<Number> ParsePositive(const std::string& text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !(value > 0)) return std::nullopt;
  return value;
}

class Parser {
 public:
  Parser(CliCommandKind kind, std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
    command_.kind = kind;
  }

  CliParse Run() {
    while (next_ < arguments_.size() && error_.empty() && !helpWanted_) TakeArgument(arguments_[next_++]);
    if (helpWanted_) return HelpText(CommandUsage(command_.kind));
    if (error_.empty() && command_.kind == CliCommandKind::Log && command_.file.empty())
      error_ = "missing FILE";
    if (!error_.empty()) return UsageError("korva-tav-cli: " + error_ + "\n\n" + CommandUsage(command_.kind));
    return Chosen(command_);
  }

 private:
  void TakeArgument(const std::string& argument) {
    if (argument == "--help" || argument == "-h") {
      helpWanted_ = true;
    } else if (argument == "--demo" || argument.starts_with("--demo=")) {
      TakeDemo(argument == "--demo" ? std::string(sim::kDefaultScenarioName) : argument.substr(7));
    } else if (argument == "--samples" && command_.kind != CliCommandKind::Log) {
      command_.count = TakeValue<long>(argument);
    } else if (argument == "--rows" && command_.kind == CliCommandKind::Log) {
      command_.count = TakeValue<long>(argument);
    } else if (argument == "--timeout" && command_.kind != CliCommandKind::Log) {
      command_.timeoutSeconds = TakeValue<double>(argument);
    } else if ((argument == "--celsius" || argument == "--fahrenheit") &&
               command_.kind == CliCommandKind::Status) {
      command_.unit = argument == "--celsius" ? TemperatureUnit::Celsius : TemperatureUnit::Fahrenheit;
    } else if (command_.kind == CliCommandKind::Log && command_.file.empty() && !argument.starts_with("-")) {
      command_.file = argument;
    } else {
      error_ = "unexpected argument '" + argument + "'";
    }
  }

  void TakeDemo(const std::string& scenario) {
    if (!sim::ScenarioFromName(scenario)) error_ = "unknown demo scenario '" + scenario + "'";
    command_.demoScenario = scenario;
  }

  template <typename Number>
  std::optional<Number> TakeValue(const std::string& option) {
    if (next_ == arguments_.size()) {
      error_ = option + " needs a value";
      return std::nullopt;
    }
    const auto value = ParsePositive<Number>(arguments_[next_++]);
    if (!value) error_ = option + " needs a positive number";
    return value;
  }

  std::vector<std::string> arguments_;
  std::size_t next_ = 0;
  CliCommand command_;
  std::string error_;
  bool helpWanted_ = false;
};

}  // namespace

CliParse ParseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return UsageError(kToolUsage);
  const std::string& name = arguments.front();
  if (name == "--help" || name == "-h") return HelpText(kToolUsage);
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (name == "telemetry") return Parser(CliCommandKind::Telemetry, rest).Run();
  if (name == "status") return Parser(CliCommandKind::Status, rest).Run();
  if (name == "log") return Parser(CliCommandKind::Log, rest).Run();
  return UsageError("korva-tav-cli: unknown command '" + name + "'\n\n" + kToolUsage);
}

}  // namespace korva
