/*
 * Parses korva-tav-cli's arguments into a CliParse that carries the chosen command, a help text or
 * a usage error, each helper filling just one of the three. ParseCommandLine picks the command
 * from the first argument; settings takes a second word, read, write or diff, before the rest. A
 * Parser walks the remaining arguments once, in order, stopping at the first error or request for
 * help; each option is taken only for the commands it belongs to, and anything else is an
 * unexpected argument. After the walk, MissingArgument checks the required arguments and the rules
 * between options, and every error is followed by the command's usage text.
 */
#include "cli/command_line.h"

#include <charconv>

#include "history/data_log_recording.h"
#include "signalk/signalk_connection.h"
#include "sim/scenario.h"

namespace korva {
namespace {

// Shown as help for "--help" and as the error text for an empty command line or an unknown
// command.
const std::string kToolUsage =
    "Usage: korva-tav-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  telemetry   print the decoded telemetry as one JSON line per poll\n"
    "  status      print what the main window shows as one JSON line per display tick\n"
    "  log FILE    record the telemetry to a tab-separated data log, one row every 4 seconds\n"
    "  settings    read, write or compare a regulator's settings (settings --help)\n"
    "  support     hold a remote-support conversation with a technician from the terminal\n"
    "  signalk     send the telemetry to a Signal K server\n"
    "\n"
    "Run 'korva-tav-cli COMMAND --help' for the options of a command;\n"
    "'korva-tav-cli --version' prints the version.\n";

// The scenario names come from the simulator's list, so the help names every scenario it accepts.
std::string DemoHelp() {
  const std::string names = sim::JoinedScenarioNames(", ");
  return "  --demo[=SCENARIO]   use the simulated Linkora instead of a device (" + names +
         "; default twin)\n";
}

std::string ReplayHelp() {
  return "  --replay FILE       play a data log back instead of a link, as its rows were recorded;\n"
         "                      the run ends after its last row\n"
         "  --speed N           play it N times as fast (0.1 to 1000, default 1)\n";
}

// The three settings kinds share one text, and the last one, the log command's, is returned for
// any kind not tested above.
std::string CommandUsage(CliCommandKind kind) {
  if (kind == CliCommandKind::Status) {
    return "Usage: korva-tav-cli status [--demo[=SCENARIO] | --replay FILE [--speed N]] [--samples N]\n"
           "                            [--timeout SECONDS] [--celsius|--fahrenheit]\n"
           "\n"
           "Runs the acquisition cycle and prints, after every 300 ms display tick, the caption, the\n"
           "commands' states, the status lines and every gauge and pipe as one JSON object per line.\n"
           "\n" +
           DemoHelp() +
           "  --samples N         stop after N lines (default: until interrupted)\n"
           "  --timeout SECONDS   give up after SECONDS with exit status 3\n" +
           ReplayHelp() +
           "  --celsius, --fahrenheit\n"
           "                      the temperature unit (default: the stored preference)\n"
           "  --help              show this help\n";
  }
  if (kind == CliCommandKind::Support) {
    return "Usage: korva-tav-cli support [--demo[=SCENARIO]] [--allow-writes | --deny-writes]\n"
           "\n"
           "Holds a remote-support conversation through the support server (KORVA_TAV_SUPPORT_URL, or the\n"
           "built-in address) over a Linkora on USB. Each chat line is printed as it is added; each line\n"
           "typed is sent to the technician. Settings the technician sends are written only with the\n"
           "regulator's ignition off and once allowed. The conversation ends when standard input closes\n"
           "or on Ctrl+C (status 0), or with status 5 when the technician does not answer, 6 without a\n"
           "Linkora on USB, 7 when the support server cannot be reached.\n"
           "\n" +
           DemoHelp() +
           "  --allow-writes      write the technician's settings without asking\n"
           "  --deny-writes       decline the technician's settings without asking\n"
           "  --help              show this help\n";
  }
  if (kind == CliCommandKind::SignalK) {
    return "Usage: korva-tav-cli signalk --server ws://HOST:PORT [--demo[=SCENARIO]] [--token TOKEN]\n"
           "\n"
           "Runs the acquisition cycle and sends every poll's measurements to the Signal K server's\n"
           "stream as one delta, until interrupted. While the server cannot be reached the samples are\n"
           "dropped and the connection is tried again, at most 30 seconds apart.\n"
           "\n"
           "  --server URL        the server, ws://HOST:PORT or wss://HOST:PORT\n" +
           DemoHelp() +
           "  --token TOKEN       the access token the server gave this device\n"
           "  --help              show this help\n";
  }
  if (kind == CliCommandKind::Telemetry) {
    return "Usage: korva-tav-cli telemetry [--demo[=SCENARIO] | --replay FILE [--speed N]] [--samples N]\n"
           "                               [--timeout SECONDS]\n"
           "\n"
           "Runs the acquisition cycle and prints one JSON object per line after every poll.\n"
           "\n" +
           DemoHelp() +
           "  --samples N         stop after N lines (default: until interrupted)\n"
           "  --timeout SECONDS   give up after SECONDS with exit status 3\n" +
           ReplayHelp() + "  --help              show this help\n";
  }
  if (kind == CliCommandKind::SettingsRead || kind == CliCommandKind::SettingsWrite ||
      kind == CliCommandKind::SettingsDiff) {
    return "Usage: korva-tav-cli settings read N [--demo[=SCENARIO]] [--out FILE]\n"
           "       korva-tav-cli settings write N FILE [--demo[=SCENARIO]] [--no-verify]\n"
           "       korva-tav-cli settings diff FILE [FILE2 | --read N [--demo[=SCENARIO]]]\n"
           "\n"
           "read prints regulator N's settings (1 or 2) as one JSON document: its 256-byte image and\n"
           "every field. write sends the image of such a file to regulator N (its ignition must be\n"
           "off, else exit status 4), then reads it back and compares the bytes the link carries.\n"
           "diff lists the fields that differ between two files, or a file and regulator N, one per\n"
           "line: name, first value, second value. With --demo the simulated Linkora keeps what was\n"
           "written only for the run of that one command.\n"
           "\n" +
           DemoHelp() +
           "  --out FILE          write the document to FILE instead of standard output\n"
           "  --no-verify         do not read the settings back after writing them\n"
           "  --read N            compare with regulator N's settings as read now\n"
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

// Each of the three leaves the other two parts of the CliParse empty; --version also goes through
// HelpText.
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

// The whole text must be taken: from_chars refuses a leading "+" or space, "12x" fails the end
// test and "0" the range test; "5000000000" is refused either as too large for long or by the
// upper bound.
std::optional<long> ParseCount(const std::string& text) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value < 1 || value > kMaximumCount)
    return std::nullopt;
  return value;
}

// Only the exact strings count, so "01" or " 1" are refused.
std::optional<int> ParseRegulator(const std::string& text) {
  if (text == "1" || text == "2") return text == "1" ? 1 : 2;
  return std::nullopt;
}

// from_chars reads forms such as "1e-3"; "0.0005" is below the minimum and "inf" above the
// maximum.
std::optional<double> ParseSeconds(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The negated test also refuses "nan".
  if (error != std::errc{} || end != text.data() + text.size() ||
      !(value >= kMinimumTimeoutSeconds && value <= kMaximumTimeoutSeconds))
    return std::nullopt;
  return value;
}

// Holds the walk's state: next_ is shared between Run's loop and TakeValue, which consumes the
// following argument as a value so the loop skips it.
class Parser {
 public:
  Parser(CliCommandKind kind, std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
    command_.kind = kind;
  }

  CliParse Run() {
    while (next_ < arguments_.size() && error_.empty() && !helpWanted_) TakeArgument(arguments_[next_++]);
    if (helpWanted_) return HelpText(CommandUsage(command_.kind));
    // Runs only when the walk found nothing wrong, so an earlier, more specific error is kept.
    if (error_.empty()) error_ = MissingArgument();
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
    // Settings arguments are tried first; those it hands back, such as --help and --demo, go on to
    // the shared branches.
    if (IsSettings() && TakeSettingsArgument(argument, option, attached)) return;
    if (option == "--help" || option == "-h") {
      helpWanted_ = true;
    } else if (option == "--demo") {
      TakeDemo(attached.value_or(std::string(sim::kDefaultScenarioName)));
    } else if (IsSettings()) {
      error_ = "unexpected argument '" + argument + "'";
    } else if ((option == "--allow-writes" || option == "--deny-writes") && !attached &&
               command_.kind == CliCommandKind::Support && !command_.allowWrites) {
      command_.allowWrites = option == "--allow-writes";
    } else if (command_.kind == CliCommandKind::SignalK) {
      // Every other signalk argument goes to its own handler, which refuses what it does not know.
      TakeSignalKArgument(argument, option, attached);
    } else if (command_.kind == CliCommandKind::Support) {
      error_ = "unexpected argument '" + argument + "'";
    } else if ((option == "--samples" && !log) || (option == "--rows" && log)) {
      command_.count = TakeValue(option, attached, ParseCount, kCountWanted);
    } else if (option == "--replay" && IsSampling()) {
      command_.replayFile = TakeValue(option, attached, NonEmpty, "a data log file").value_or("");
    } else if (option == "--speed" && IsSampling()) {
      command_.replaySpeed = TakeValue(option, attached, ParseReplaySpeed, kReplaySpeedWanted).value_or(1);
      // Set even when the speed is refused, so MissingArgument can require --replay once any
      // --speed was seen.
      speedGiven_ = true;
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

  bool IsSampling() const {
    return command_.kind == CliCommandKind::Telemetry || command_.kind == CliCommandKind::Status;
  }

  bool IsSettings() const {
    return command_.kind == CliCommandKind::SettingsRead || command_.kind == CliCommandKind::SettingsWrite ||
           command_.kind == CliCommandKind::SettingsDiff;
  }

  // The settings commands' own options and their positional arguments, in order: the regulator for
  // read and write, then the file for write; the file and the second file for diff.
  bool TakeSettingsArgument(const std::string& argument, const std::string& option,
                            const std::optional<std::string>& attached) {
    // True means the argument was taken, even when taking it set an error; false hands it back to
    // TakeArgument, which refuses it unless it is --help or --demo.
    const CliCommandKind kind = command_.kind;
    if (option == "--out" && kind == CliCommandKind::SettingsRead) {
      command_.outFile = TakeValue(option, attached, NonEmpty, "a file name").value_or("");
    } else if (option == "--no-verify" && !attached && kind == CliCommandKind::SettingsWrite) {
      command_.verify = false;
    } else if (option == "--read" && kind == CliCommandKind::SettingsDiff && command_.secondFile.empty()) {
      command_.readRegulator = TakeValue(option, attached, ParseRegulator, "1 or 2");
    } else if (argument.starts_with("-")) {
      return false;
    } else if (kind != CliCommandKind::SettingsDiff && command_.regulator == 0) {
      const std::optional<int> regulator = ParseRegulator(argument);
      if (!regulator) error_ = "the regulator must be 1 or 2, not '" + argument + "'";
      command_.regulator = regulator.value_or(0);
    } else if (kind != CliCommandKind::SettingsRead && command_.file.empty()) {
      command_.file = argument;
    } else if (kind == CliCommandKind::SettingsDiff && command_.secondFile.empty() &&
               !command_.readRegulator) {
      command_.secondFile = argument;
    } else {
      // A plain argument past all expected ones is handed back and refused as unexpected.
      return false;
    }
    return true;
  }

  void TakeSignalKArgument(const std::string& argument, const std::string& option,
                           const std::optional<std::string>& attached) {
    if (option == "--server") {
      command_.server = TakeValue(option, attached, ParseServer, "a ws:// or wss:// address").value_or("");
    } else if (option == "--token") {
      command_.token = TakeValue(option, attached, NonEmpty, "a token").value_or("");
    } else {
      error_ = "unexpected argument '" + argument + "'";
    }
  }

  // Any problem SignalKServerProblem reports refuses the address, and TakeValue then names what
  // was wanted.
  static std::optional<std::string> ParseServer(const std::string& text) {
    if (SignalKServerProblem(QString::fromStdString(text))) return std::nullopt;
    return text;
  }

  // Refuses an empty value such as "--token=".
  static std::optional<std::string> NonEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional(text);
  }

  std::string MissingArgument() const {
    // The two rules between options are checked before the command's required arguments, so they
    // are reported first.
    if (speedGiven_ && command_.replayFile.empty()) return "--speed needs --replay";
    if (!command_.replayFile.empty() && command_.demoScenario)
      return "--replay and --demo exclude each other";
    switch (command_.kind) {
      case CliCommandKind::Log:
        return command_.file.empty() ? "missing FILE" : "";
      case CliCommandKind::SettingsRead:
        return command_.regulator == 0 ? "missing the regulator, 1 or 2" : "";
      case CliCommandKind::SettingsWrite:
        if (command_.regulator == 0) return "missing the regulator, 1 or 2";
        return command_.file.empty() ? "missing FILE" : "";
      case CliCommandKind::SettingsDiff:
        if (command_.file.empty()) return "missing FILE";
        // For example "settings diff a.json" alone gives "missing FILE2 or --read N".
        return command_.secondFile.empty() && !command_.readRegulator ? "missing FILE2 or --read N" : "";
      case CliCommandKind::SignalK:
        return command_.server.empty() ? "missing --server" : "";
      case CliCommandKind::Telemetry:
      case CliCommandKind::Status:
      case CliCommandKind::Support:
        break;
    }
    // An empty result means nothing is missing; Run then returns the command.
    return "";
  }

  void TakeDemo(const std::string& scenario) {
    // The name is kept even when unknown, but the error set here ends the walk, so such a command
    // is never returned; each --demo replaces the one before.
    if (!sim::ScenarioFromName(scenario)) error_ = "unknown demo scenario '" + scenario + "'";
    command_.demoScenario = scenario;
  }

  // The option's value, attached or the next argument, parsed; what it should have been when it is not.
  template <typename Parse>
  auto TakeValue(const std::string& option, const std::optional<std::string>& attached, Parse parse,
                 const std::string& wanted) -> decltype(parse(std::string())) {
    // Without an attached value the next argument is the value whatever it looks like: "--samples
    // --help" gives "--samples needs a whole number from 1 to 1000000000".
    if (!attached && next_ == arguments_.size()) {
      error_ = option + " needs a value";
      return std::nullopt;
    }
    // next_ advances only when the value was not attached, so "--samples=5" consumes nothing more.
    const auto value = parse(attached ? *attached : arguments_[next_++]);
    if (!value) error_ = option + " needs " + wanted;
    return value;
  }

  std::vector<std::string> arguments_;
  std::size_t next_ = 0;
  CliCommand command_;
  std::string error_;
  bool helpWanted_ = false;
  bool speedGiven_ = false;
};

CliParse ParseSettingsCommand(const std::vector<std::string>& arguments) {
  const std::pair<const char*, CliCommandKind> actions[] = {{"read", CliCommandKind::SettingsRead},
                                                            {"write", CliCommandKind::SettingsWrite},
                                                            {"diff", CliCommandKind::SettingsDiff}};
  // With no arguments the action is empty and matches none of the words, giving the usage error
  // below.
  const std::string action = arguments.empty() ? "" : arguments.front();
  for (const auto& [name, kind] : actions) {
    // The action word itself is dropped; "settings read --help" reaches the Parser and gets the
    // same shared usage text.
    if (action == name) return Parser(kind, {arguments.begin() + 1, arguments.end()}).Run();
  }
  const std::string usage = CommandUsage(CliCommandKind::SettingsRead);
  // "settings --help" shows the help; any other unknown word is a usage error.
  if (action == "--help" || action == "-h") return HelpText(usage);
  return UsageError("korva-tav-cli: settings needs read, write or diff\n\n" + usage);
}

}  // namespace

CliParse ParseCommandLine(const std::vector<std::string>& arguments) {
  // An empty command line gets the tool's usage as an error, not as help.
  if (arguments.empty()) return UsageError(kToolUsage);
  const std::string& name = arguments.front();
  // Here --help and --version are honoured only as the first argument; later ones belong to the
  // command's own parser.
  if (name == "--help" || name == "-h") return HelpText(kToolUsage);
  if (name == "--version") return HelpText("korva-tav-cli " KORVA_VERSION "\n");
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (name == "telemetry") return Parser(CliCommandKind::Telemetry, rest).Run();
  if (name == "status") return Parser(CliCommandKind::Status, rest).Run();
  if (name == "log") return Parser(CliCommandKind::Log, rest).Run();
  if (name == "settings") return ParseSettingsCommand(rest);
  if (name == "support") return Parser(CliCommandKind::Support, rest).Run();
  if (name == "signalk") return Parser(CliCommandKind::SignalK, rest).Run();
  return UsageError("korva-tav-cli: unknown command '" + name + "'\n\n" + kToolUsage);
}

}  // namespace korva
