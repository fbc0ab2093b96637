#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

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
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CliParse parse = ParseCommandLine(c.arguments);
    EXPECT_EQ(parse.command.has_value(), c.ok);
    EXPECT_EQ(!parse.help.empty(), c.help);
    EXPECT_EQ(!parse.error.empty(), !c.ok && !c.help);
    if (!parse.command) continue;
    EXPECT_EQ(parse.command->demoScenario, c.demo);
    EXPECT_EQ(parse.command->count, c.count);
    EXPECT_EQ(parse.command->timeoutSeconds, c.timeout);
    EXPECT_EQ(parse.command->file, c.file);
  }
}

TEST(CommandLineTest, UsageErrorsCarryTheUsage) {
  EXPECT_NE(ParseCommandLine({"telemetry", "--bogus"}).error.find("Usage: korva-tav-cli telemetry"),
            std::string::npos);
  EXPECT_NE(ParseCommandLine({"log"}).error.find("Usage: korva-tav-cli log FILE"), std::string::npos);
  EXPECT_NE(ParseCommandLine({"log", "--help"}).help.find("legacy-ktr"), std::string::npos);
  EXPECT_EQ(ParseCommandLine({"status", "--celsius"}).command->unit, TemperatureUnit::Celsius);
  EXPECT_EQ(ParseCommandLine({"status"}).command->unit, std::nullopt);
}

}  // namespace
}  // namespace korva
