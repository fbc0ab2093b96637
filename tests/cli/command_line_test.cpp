/*
 * Checks ParseCommandLine, which takes the arguments after the program name and returns a CliParse
 * holding a command, a help text or an error. In each table case here, exactly one of the three is
 * set. Table-driven tests cover each command in turn: telemetry, log, status, settings, support,
 * signalk and replay. They check which options each command accepts, the numeric ranges, both
 * "--option value" and "--option=value" forms, and the fields that end up in the command.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

// Expected outcome of one parse: ok means a command and help means a help text, and with neither
// an error is required. The optional fields stay empty unless their option was given, and file is
// empty unless the command takes one.
struct ParseCase {
  std::vector<std::string> arguments;
  bool ok;
  bool help;
  std::optional<std::string> demo;
  std::optional<long> count;
  std::optional<double> timeout;
  std::string file;
};

TEST(CommandLineTest, ParsesTheFixedContract) {
  // A bare --demo selects "twin". log's file may come before or after options, and a positional
  // argument containing "=" is kept whole. Counts take whole numbers from 1 to 1000000000 with no
  // sign, fraction or exponent. Timeouts take finite seconds from 0.001 to 1000000, so "1e6"
  // passes but "1000000.5", "0.0009", "inf" and "nan" do not. --rows belongs only to log,
  // --timeout is refused by log, --celsius and --fahrenheit belong only to status, and flags take
  // no value.
  const ParseCase cases[] = {
      {{"telemetry"}, true, false, {}, {}, {}, ""},
      {{"telemetry", "--demo"}, true, false, "twin", {}, {}, ""},
      {{"telemetry", "--demo=legacy-ktr", "--samples", "3", "--timeout", "2.5"},
       true,
       false,
       "legacy-ktr",
       3,
       2.5,
       ""},
      {{"log", "out.txt", "--demo=faults", "--rows", "2"}, true, false, "faults", 2, {}, "out.txt"},
      {{"log", "--rows", "1", "out.txt"}, true, false, {}, 1, {}, "out.txt"},
      {{"status", "--demo", "--samples", "2", "--fahrenheit"}, true, false, "twin", 2, {}, ""},
      {{"status", "--rows", "2"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--celsius"}, false, false, {}, {}, {}, ""},
      {{"--help"}, false, true, {}, {}, {}, ""},
      {{"telemetry", "--help"}, false, true, {}, {}, {}, ""},
      {{"log", "--help"}, false, true, {}, {}, {}, ""},
      {{}, false, false, {}, {}, {}, ""},
      {{"status-of-everything"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--demo=nowhere"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--samples"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--samples", "0"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--samples", "3x"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--timeout", "-1"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--rows", "3"}, false, false, {}, {}, {}, ""},
      {{"log"}, false, false, {}, {}, {}, ""},
      {{"log", "a.txt", "b.txt"}, false, false, {}, {}, {}, ""},
      {{"log", "a.txt", "--timeout", "3"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--samples=3", "--timeout=2.5"}, true, false, {}, 3, 2.5, ""},
      {{"log", "--rows=2", "a=b.txt"}, true, false, {}, 2, {}, "a=b.txt"},
      {{"telemetry", "--samples", "1000000000", "--timeout", "1e6"}, true, false, {}, 1000000000, 1e6, ""},
      {{"telemetry", "--timeout", "0.001"}, true, false, {}, {}, 0.001, ""},
      {{"telemetry", "--samples="}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--samples", "1000000001"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--samples", "99999999999999999999999"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--samples", "1e99"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--samples", "2.5"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--samples=-1"}, false, false, {}, {}, {}, ""},
      {{"log", "a.txt", "--rows", "0"}, false, false, {}, {}, {}, ""},
      {{"log", "a.txt", "--rows=1e99"}, false, false, {}, {}, {}, ""},
      {{"log", "a.txt", "--rows", "-1"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--timeout", "inf"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--timeout=nan"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--timeout", "1e300"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--timeout", "1000000.5"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--timeout", "0"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--timeout", "0.0009"}, false, false, {}, {}, {}, ""},
      {{"telemetry", "--timeout", "1e-300"}, false, false, {}, {}, {}, ""},
      {{"status", "--celsius=yes"}, false, false, {}, {}, {}, ""},
      {{"--version"}, false, true, {}, {}, {}, ""},
  };
  for (const ParseCase& c : cases) {
    // PrintToString renders the whole argument vector, so a failing case shows its full command
    // line.
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CliParse parse = ParseCommandLine(c.arguments);
    EXPECT_EQ(parse.command.has_value(), c.ok);
    EXPECT_EQ(!parse.help.empty(), c.help);
    // An error is expected exactly when neither a command nor help was produced, so --help and
    // --version do not count as errors.
    EXPECT_EQ(!parse.error.empty(), !c.ok && !c.help);
    // The fields exist only on a command, so refused and help cases stop after the three checks
    // above.
    if (!parse.command) continue;
    EXPECT_EQ(parse.command->demoScenario, c.demo);
    EXPECT_EQ(parse.command->count, c.count);
    EXPECT_EQ(parse.command->timeoutSeconds, c.timeout);
    EXPECT_EQ(parse.command->file, c.file);
  }
}

// An error shows the usage of the command concerned rather than only the general one, and log's
// help lists the legacy-ktr scenario. The unit is set only by a flag and stays unset without one.
TEST(CommandLineTest, UsageErrorsCarryTheUsage) {
  EXPECT_NE(ParseCommandLine({"telemetry", "--bogus"}).error.find("Usage: korva-tav-cli telemetry"),
            std::string::npos);
  EXPECT_NE(ParseCommandLine({"log"}).error.find("Usage: korva-tav-cli log FILE"), std::string::npos);
  EXPECT_NE(ParseCommandLine({"log", "--help"}).help.find("legacy-ktr"), std::string::npos);
  EXPECT_EQ(ParseCommandLine({"status", "--celsius"}).command->unit, TemperatureUnit::Celsius);
  EXPECT_EQ(ParseCommandLine({"status"}).command->unit, std::nullopt);
}

// The first line of each error is exactly the option, the kind of number and its range, ending in
// a newline. A "1e99" for --rows gets the same range message as any other refused count.
TEST(CommandLineTest, OutOfRangeValuesNameTheOptionAndTheRange) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"telemetry", "--timeout", "inf"},
       "korva-tav-cli: --timeout needs a number of seconds from 0.001 to 1000000"},
      {{"status", "--samples=0"}, "korva-tav-cli: --samples needs a whole number from 1 to 1000000000"},
      {{"log", "a.txt", "--rows", "1e99"}, "korva-tav-cli: --rows needs a whole number from 1 to 1000000000"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    EXPECT_TRUE(ParseCommandLine(arguments).error.starts_with(message + "\n"));
  }
}

// KORVA_VERSION is a string literal joined at compile time, so the text must be the project
// version exactly, followed by a newline.
TEST(CommandLineTest, VersionComesFromTheProject) {
  EXPECT_EQ(ParseCommandLine({"--version"}).help, "korva-tav-cli " KORVA_VERSION "\n");
}

// Expected settings command: regulator is 0 for diff, which names none. readRegulator is set only
// by diff's --read, and verify is true unless --no-verify is given.
struct SettingsParseCase {
  std::vector<std::string> arguments;
  bool ok;
  CliCommandKind kind;
  int regulator;
  std::string file;
  std::string secondFile;
  std::optional<int> readRegulator;
  std::string outFile;
  bool verify;
};

// A regulator is 1 or 2, and exactly one is given. --out belongs to read and needs a value, while
// --no-verify belongs only to write. diff takes a second file or --read, never both. An unknown
// subcommand, a missing argument or --samples is refused. In refused cases, kind and the later
// fields are placeholders that are never compared.
TEST(CommandLineTest, ParsesTheSettingsCommands) {
  using enum CliCommandKind;
  const SettingsParseCase cases[] = {
      {{"settings", "read", "1"}, true, SettingsRead, 1, "", "", {}, "", true},
      {{"settings", "read", "2", "--demo", "--out", "a.json"},
       true,
       SettingsRead,
       2,
       "",
       "",
       {},
       "a.json",
       true},
      {{"settings", "read", "--out=a.json", "1"}, true, SettingsRead, 1, "", "", {}, "a.json", true},
      {{"settings", "write", "1", "b.json"}, true, SettingsWrite, 1, "b.json", "", {}, "", true},
      {{"settings", "write", "2", "b.json", "--no-verify"},
       true,
       SettingsWrite,
       2,
       "b.json",
       "",
       {},
       "",
       false},
      {{"settings", "diff", "a.json", "b.json"}, true, SettingsDiff, 0, "a.json", "b.json", {}, "", true},
      {{"settings", "diff", "a.json", "--read", "2", "--demo"},
       true,
       SettingsDiff,
       0,
       "a.json",
       "",
       2,
       "",
       true},
      {{"settings", "diff", "a.json", "--read=1"}, true, SettingsDiff, 0, "a.json", "", 1, "", true},
      {{"settings"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "erase", "1"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "read"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "read", "3"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "read", "1", "2"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "read", "1", "--out"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "read", "1", "--no-verify"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "read", "1", "--samples", "2"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "write", "1"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "write", "b.json"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "diff", "a.json"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "diff", "a.json", "b.json", "--read", "1"}, false, SettingsRead, 0, "", "", {}, "", true},
      {{"settings", "diff", "a.json", "--read", "3"}, false, SettingsRead, 0, "", "", {}, "", true},
  };
  for (const SettingsParseCase& c : cases) {
    std::string joined;
    // Builds a space-separated label for the trace; the trailing space is harmless.
    for (const auto& argument : c.arguments) joined += argument + " ";
    SCOPED_TRACE(joined);
    const CliParse parse = ParseCommandLine(c.arguments);
    // Stops at the first case whose success differs, showing the parse error.
    ASSERT_EQ(parse.command.has_value(), c.ok) << parse.error;
    if (!c.ok) {
      EXPECT_FALSE(parse.error.empty());
      continue;
    }
    EXPECT_EQ(parse.command->kind, c.kind);
    EXPECT_EQ(parse.command->regulator, c.regulator);
    EXPECT_EQ(parse.command->file, c.file);
    EXPECT_EQ(parse.command->secondFile, c.secondFile);
    EXPECT_EQ(parse.command->readRegulator, c.readRegulator);
    EXPECT_EQ(parse.command->outFile, c.outFile);
    EXPECT_EQ(parse.command->verify, c.verify);
  }
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

// support takes no positional argument and no --samples, and allows --demo. It answers writes in
// at most one way: allowWrites is unset with neither flag, true with --allow-writes and false with
// --deny-writes. Giving both flags, or a value after one, is refused, and telemetry refuses
// --allow-writes.
TEST(CommandLineTest, SupportTakesTheDemoAndOneWayToAnswerWrites) {
  struct Case {
    std::vector<std::string> arguments;
    bool ok;
    std::optional<bool> allowWrites;
  };
  const Case cases[] = {
      {{"support"}, true, std::nullopt},
      {{"support", "--demo=moored", "--allow-writes"}, true, true},
      {{"support", "--deny-writes"}, true, false},
      {{"support", "--allow-writes", "--deny-writes"}, false, std::nullopt},
      {{"support", "--allow-writes=yes"}, false, std::nullopt},
      {{"support", "--samples", "3"}, false, std::nullopt},
      {{"support", "extra"}, false, std::nullopt},
      {{"telemetry", "--allow-writes"}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    const CliParse parse = ParseCommandLine(c.arguments);
    // The last argument labels the case; no case here has an empty list.
    ASSERT_EQ(parse.command.has_value(), c.ok) << c.arguments.back();
    if (parse.command) {
      EXPECT_EQ(parse.command->kind, CliCommandKind::Support);
      EXPECT_EQ(parse.command->allowWrites, c.allowWrites) << c.arguments.back();
    } else {
      // Every refusal carries the usage.
      EXPECT_NE(parse.error.find("Usage: korva-tav-cli"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST(CommandLineTest, SignalKNeedsAWebSocketServerAndTakesADemoAndAToken) {
  struct Case {
    std::vector<std::string> arguments;
    bool ok;
    std::string server, token;
  };
  const Case cases[] = {
      {{"signalk", "--server", "ws://127.0.0.1:3000"}, true, "ws://127.0.0.1:3000", ""},
      {{"signalk", "--server=wss://boat.local", "--token", "abc", "--demo"}, true, "wss://boat.local", "abc"},
      {{"signalk"}, false, "", ""},
      {{"signalk", "--demo"}, false, "", ""},
      {{"signalk", "--server", "http://127.0.0.1:3000"}, false, "", ""},
      {{"signalk", "--server", "ws://"}, false, "", ""},
      {{"signalk", "--server", "ws://h", "--token="}, false, "", ""},
      {{"signalk", "--server", "ws://h", "--samples", "3"}, false, "", ""},
      {{"telemetry", "--server", "ws://h"}, false, "", ""},
  };
  for (const Case& c : cases) {
    const CliParse parse = ParseCommandLine(c.arguments);
    ASSERT_EQ(parse.command.has_value(), c.ok) << c.arguments.back();
    if (parse.command) {
      EXPECT_EQ(parse.command->kind, CliCommandKind::SignalK);
      EXPECT_EQ(parse.command->server, c.server);
      EXPECT_EQ(parse.command->token, c.token);
    } else {
      EXPECT_NE(parse.error.find("Usage: korva-tav-cli"), std::string::npos) << c.arguments.back();
    }
  }
}

// telemetry and status take --replay with a file, and --speed is accepted only alongside it,
// defaulting to 1; 60 passes and 1001 does not. A replay cannot be combined with --demo, is
// refused for log, and needs a value.
TEST(CommandLineTest, TelemetryAndStatusReplayADataLog) {
  struct Case {
    std::vector<std::string> arguments;
    bool ok;
    std::string file;
    double speed;
  };
  const Case cases[] = {
      {{"telemetry", "--replay", "log.txt"}, true, "log.txt", 1},
      {{"status", "--replay=log.txt", "--speed", "60"}, true, "log.txt", 60},
      {{"telemetry", "--speed", "2"}, false, "", 1},
      {{"telemetry", "--replay", "log.txt", "--demo"}, false, "", 1},
      {{"telemetry", "--replay", "log.txt", "--speed", "1001"}, false, "", 1},
      {{"log", "out.txt", "--replay", "log.txt"}, false, "", 1},
      {{"telemetry", "--replay"}, false, "", 1},
  };
  for (const Case& c : cases) {
    const CliParse parse = ParseCommandLine(c.arguments);
    ASSERT_EQ(parse.command.has_value(), c.ok) << testing::PrintToString(c.arguments);
    if (parse.command) {
      EXPECT_EQ(parse.command->replayFile, c.file);
      // An exact comparison is fine here, since every expected speed is a whole number.
      EXPECT_EQ(parse.command->replaySpeed, c.speed);
    }
  }
}

}  // namespace
}  // namespace korva
