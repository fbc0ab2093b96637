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
    "Run 'korva-tav-cli COMMAND --help' for the options of a command;\n"
    "'korva-tav-cli --version' prints the version.\n";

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

// Bounds that keep a count and a time-out in range of the timers and counters that take them; a
// time-out below the timer's millisecond means nothing.
constexpr long kMaximumCount = 1'000'000'000;
constexpr double kMinimumTimeoutSeconds = 0.001;
constexpr double kMaximumTimeoutSeconds = 1e6;
const std::string kCountWanted = "a whole number from 1 to 1000000000";
const std::string kTimeoutWanted = "a number of seconds from 0.001 to 1000000";

std::optional<long> ParseCount(const std::string& text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > kMaximumCount)
    return std::nullopt;
  return value;
}

std::optional<double> ParseSeconds(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The negated test also refuses "nan".
  if (error != std::errc{} || end != text.data() + text.size() ||
      !(value >= kMinimumTimeoutSeconds && value <= kMaximumTimeoutSeconds))
    return std::nullopt;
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
    // "--option=value" and "--option value" say the same.
    const std::size_t equals = argument.find('=');
    const std::string option = argument.starts_with("--") ? argument.substr(0, equals) : argument;
    const std::optional<std::string> attached =
        option.size() < argument.size() ? std::optional(argument.substr(equals + 1)) : std::nullopt;
    const bool log = command_.kind == CliCommandKind::Log;
    if (option == "--help" || option == "-h") {
      helpWanted_ = true;
    } else if (option == "--demo") {
      TakeDemo(attached.value_or(std::string(sim::kDefaultScenarioName)));
    } else if ((option == "--samples" && !log) || (option == "--rows" && log)) {
      command_.count = TakeValue(option, attached, ParseCount, kCountWanted);
    } else if (option == "--timeout" && !log) {
      command_.timeoutSeconds = TakeValue(option, attached, ParseSeconds, kTimeoutWanted);
    } else if ((option == "--celsius" || option == "--fahrenheit") && !attached &&
               command_.kind == CliCommandKind::Status) {
      command_.unit = option == "--celsius" ? TemperatureUnit::Celsius : TemperatureUnit::Fahrenheit;
    } else if (log && command_.file.empty() && !argument.starts_with("-")) {
      command_.file = argument;
    } else {
      error_ = "unexpected argument '" + argument + "'";
    }
  }

  void TakeDemo(const std::string& scenario) {
    if (!sim::ScenarioFromName(scenario)) error_ = "unknown demo scenario '" + scenario + "'";
    command_.demoScenario = scenario;
  }

  // The option's value, attached or the next argument, parsed; what it should have been when it is not.
  template <typename Parse>
  auto TakeValue(const std::string& option, const std::optional<std::string>& attached, Parse parse,
                 const std::string& wanted) -> decltype(parse(std::string())) {
    if (!attached && next_ == arguments_.size()) {
      error_ = option + " needs a value";
      return std::nullopt;
    }
    const auto value = parse(attached ? *attached : arguments_[next_++]);
    if (!value) error_ = option + " needs " + wanted;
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
  if (name == "--version") return HelpText("korva-tav-cli " KORVA_VERSION "\n");
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (name == "telemetry") return Parser(CliCommandKind::Telemetry, rest).Run();
  if (name == "status") return Parser(CliCommandKind::Status, rest).Run();
  if (name == "log") return Parser(CliCommandKind::Log, rest).Run();
  return UsageError("korva-tav-cli: unknown command '" + name + "'\n\n" + kToolUsage);
}

}  // namespace korva
