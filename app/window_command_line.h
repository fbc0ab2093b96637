#pragma once

#include <QProcessEnvironment>
#include <optional>
#include <string>
#include <vector>

namespace korva {

// What the window's command line asks for once Qt has taken its own options.
struct WindowCommandLine {
  enum class Action { Run, Help, Version, UsageError };
  Action action = Action::Run;
  // Set when the simulated Linkora stands in for the device: the scenario's name.
  std::optional<std::string> demoScenario;
  // A data log played back instead of a link, and how fast; empty for a live run.
  std::string replayFile;
  double replaySpeed = 1;
  // Desktop notifications even for the simulated Linkora or a replayed log; a live run always posts them.
  bool notify = false;
  // What was wrong, for a usage error.
  std::string error;
};

// --help and --version win wherever they stand, so they are answered before Qt (and a display) is
// needed; anything else but the demo and replay options is a usage error.
WindowCommandLine ParseWindowCommandLine(const std::vector<std::string>& arguments);

// Neither a demo nor a replay: the readings are the boat's own.
bool IsLiveRun(const WindowCommandLine& command);

// A live run posts desktop notifications; a demo or a replay only when asked with --notify, since
// nothing on the boat is then amiss.
bool PostsDesktopNotices(const WindowCommandLine& command);

std::string WindowUsage();
std::string WindowHelp();
std::string WindowVersion();

// False when Qt would find no display to open the window on: no X11 or Wayland display and no platform
// chosen on the command line or in QT_QPA_PLATFORM.
bool DisplayAvailable(const std::vector<std::string>& arguments, const QProcessEnvironment& environment);

inline constexpr const char* kNoDisplayMessage =
    "korva-tav: no display to open the window on (DISPLAY and WAYLAND_DISPLAY are unset).\n"
    "Use korva-tav-cli for the terminal.\n";

}  // namespace korva
