/*
 * Tests ParseWindowCommandLine, which turns the arguments Qt leaves over into an action, a demo
 * scenario, a replay file and speed, and an error text. Also tests the usage, help and version
 * texts, DisplayAvailable's choice from the environment and Qt's display options, and which runs
 * post desktop notices. Most tests are tables of cases, each traced so that a failure names its
 * argument list.
 */
#include "app/window_command_line.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

using Action = WindowCommandLine::Action;

TEST(WindowCommandLineTest, ParsesWhatQtLeavesOver) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::optional<std::string> demo;
    std::string error;
  };
  // A bare --demo means twin, and the last --demo wins. Help, then version, outrank any unknown
  // option or bad scenario, wherever they stand. "--demo=" is an empty, unknown scenario, not a
  // bare --demo. A plain word is refused, and so is -platform, since Qt's own options are not
  // expected here.
  const Case cases[] = {
      {{}, Action::Run, {}, ""},
      {{"--demo"}, Action::Run, "twin", ""},
      {{"--demo=faults"}, Action::Run, "faults", ""},
      {{"--demo", "--demo=legacy-ktr"}, Action::Run, "legacy-ktr", ""},
      {{"--help"}, Action::Help, {}, ""},
      {{"--frob", "-h"}, Action::Help, {}, ""},
      {{"--demo=nowhere", "--version"}, Action::Version, {}, ""},
      {{"--help", "--version"}, Action::Help, {}, ""},
      {{"--frob"}, Action::UsageError, {}, "unknown option '--frob'"},
      {{"--demo", "-platform"}, Action::UsageError, {}, "unknown option '-platform'"},
      {{"--demo=nowhere"}, Action::UsageError, {}, "unknown demo scenario 'nowhere'"},
      {{"--demo="}, Action::UsageError, {}, "unknown demo scenario ''"},
      {{"faults"}, Action::UsageError, {}, "unexpected argument 'faults'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const WindowCommandLine parsed = ParseWindowCommandLine(c.arguments);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.demoScenario, c.demo);
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(WindowCommandLineTest, TextsNameTheProgramItsOptionsAndVersion) {
  // The usage line must list every demo scenario and the replay options in this exact form.
  EXPECT_TRUE(WindowUsage().starts_with(
      "Usage: korva-tav [--demo[=twin|single-vsx|legacy-ktr|faults|moored|workboat] | --replay FILE [--speed "
      "N]]"));
  EXPECT_TRUE(WindowHelp().starts_with(WindowUsage()));
  EXPECT_NE(WindowHelp().find("korva-tav-cli"), std::string::npos);
  // The version text is the program name, the build's KORVA_VERSION and a newline.
  EXPECT_EQ(WindowVersion(), "korva-tav " KORVA_VERSION "\n");
}

TEST(WindowCommandLineTest, ADisplayIsAvailableWhenTheEnvironmentOrQtsOptionsNameOne) {
  struct Case {
    std::vector<std::pair<QString, QString>> environment;
    std::vector<std::string> arguments;
    bool available;
  };
  // A display counts only when DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM is non-empty, or when
  // -platform, --platform or -display is followed by a value. Empty variables, unrelated ones like
  // HOME, options like -style, and a trailing -platform with no value do not count.
  const Case cases[] = {
      {{}, {}, false},
      {{}, {"--demo"}, false},
      {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, {}, false},
      {{{"HOME", "/root"}}, {"-style", "fusion"}, false},
      {{{"DISPLAY", ":0"}}, {}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
      {{}, {"-platform", "offscreen"}, true},
      {{}, {"--demo", "--platform", "offscreen"}, true},
      {{}, {"-display", ":1"}, true},
      {{}, {"-platform"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // The environment starts empty, so the machine's own DISPLAY cannot leak into a case.
    QProcessEnvironment environment;
    for (const auto& [name, value] : c.environment) environment.insert(name, value);
    EXPECT_EQ(DisplayAvailable(c.arguments, environment), c.available);
  }
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST(WindowCommandLineTest, OnlyALiveRunPostsDesktopNoticesUnlessAsked) {
  struct Case {
    std::vector<std::string> arguments;
    bool live;
    bool posts;
  };
  // Only a run with neither --demo nor --replay is live. A live run always posts notices; any
  // other run posts them only with --notify, wherever it stands.
  const Case cases[] = {
      {{}, true, true},
      {{"--notify"}, true, true},
      {{"--demo=faults"}, false, false},
      {{"--demo=faults", "--notify"}, false, true},
      {{"--notify", "--replay", "log.txt"}, false, true},
      {{"--replay", "log.txt"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const WindowCommandLine parsed = ParseWindowCommandLine(c.arguments);
    ASSERT_EQ(parsed.action, Action::Run);
    EXPECT_EQ(IsLiveRun(parsed), c.live);
    EXPECT_EQ(PostsDesktopNotices(parsed), c.posts);
  }
}

TEST(WindowCommandLineTest, AReplayTakesItsFileAndSpeed) {
  struct Case {
    std::vector<std::string> arguments;
    std::string file;
    double speed;
    std::string error;
  };
  // The speed defaults to 1 and must lie from 0.1 to 1000, so 0 and "fast" are refused. Both
  // "--opt value" and "--opt=value" are taken. --speed needs --replay, and --replay excludes
  // --demo. On any such error the replay file stays empty even when one was given.
  const Case cases[] = {
      {{"--replay", "log.txt"}, "log.txt", 1, ""},
      {{"--replay=log.txt", "--speed", "10"}, "log.txt", 10, ""},
      {{"--speed=0.5", "--replay", "log.txt"}, "log.txt", 0.5, ""},
      {{"--replay"}, "", 1, "--replay needs a value"},
      {{"--replay", "log.txt", "--speed", "0"}, "", 1, "--speed needs a number from 0.1 to 1000"},
      {{"--replay", "log.txt", "--speed", "fast"}, "", 1, "--speed needs a number from 0.1 to 1000"},
      {{"--speed", "2"}, "", 1, "--speed needs --replay"},
      {{"--replay", "log.txt", "--demo"}, "", 1, "--replay and --demo exclude each other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const WindowCommandLine parsed = ParseWindowCommandLine(c.arguments);
    EXPECT_EQ(parsed.action,
              c.error.empty() ? WindowCommandLine::Action::Run : WindowCommandLine::Action::UsageError);
    EXPECT_EQ(parsed.replayFile, c.file);
    EXPECT_EQ(parsed.error, c.error);
    // The speed is compared only on success; after a usage error only the action, the file and the
    // message are checked.
    if (c.error.empty()) {
      EXPECT_EQ(parsed.replaySpeed, c.speed);
    }
  }
}

}  // namespace
}  // namespace korva
