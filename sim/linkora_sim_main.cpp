/*
 * Runs the Bluetooth-side simulator: parses the arguments, accepts only a Varu scenario, opens a
 * pseudo-terminal, prints its slave path, optionally links it, and serves polls until SIGINT or
 * SIGTERM arrives on a signal descriptor. The exit status is 2 for a bad command line, 1 for a
 * setup failure and 0 otherwise.
 */
#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_clock.h"
#include "sim/pty_linkora.h"
#include "sim/scenario.h"

namespace {

using korva::sim::BluetoothFault;

constexpr const char* kUsage =
    "Usage: linkora-sim [--scenario NAME] [--link PATH] [--silent | --short | --garbage]\n"
    "A simulated Linkora Varu on the Bluetooth side: a pseudo-terminal that answers each poll byte\n"
    "0xFF with 44 bytes. Prints the path of its serial port, then serves until SIGINT or SIGTERM.\n"
    "  --scenario NAME  the charging system to simulate (default twin)\n"
    "  --link PATH      also make PATH a symbolic link to the port, removed on exit\n"
    "  --silent         take poll bytes but never answer\n"
    "  --short          answer with 43 bytes only\n"
    "  --garbage        answer with 44 bytes of noise\n";

struct Options {
  std::string ScenarioName{korva::sim::kDefaultScenarioName};
  std::string LinkPath;
  BluetoothFault Fault = BluetoothFault::None;
  bool Help = false;
};

std::optional<BluetoothFault> FaultOption(std::string_view argument) {
  if (argument == "--silent") return BluetoothFault::Silent;
  if (argument == "--short") return BluetoothFault::Short;
  if (argument == "--garbage") return BluetoothFault::Garbage;
  return std::nullopt;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    // An option that needs a value but ends the line falls through to the failing branch; a later
    // fault option overrides an earlier one, and --help does not stop an unknown argument after it
    // from failing the parse.
    const bool hasValue = index + 1 < argc;
    if (argument == "--help") {
      options.Help = true;
    } else if (const auto fault = FaultOption(argument)) {
      options.Fault = *fault;
    } else if (argument == "--scenario" && hasValue) {
      options.ScenarioName = argv[++index];
    } else if (argument == "--link" && hasValue) {
      options.LinkPath = argv[++index];
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// Signals are taken as readable data, so the serving loop ends between two answers.
int TerminationDescriptor() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  // The signals must be blocked before signalfd, or they would still take their default action
  // instead of becoming readable.
  sigprocmask(SIG_BLOCK, &set, nullptr);
  return signalfd(-1, &set, SFD_CLOEXEC);
}

int Fail(const std::string& message) {
  std::cerr << "linkora-sim: " << message << '\n';
  return 1;
}

int Serve(const Options& options) {
  const auto scenario = korva::sim::ScenarioFromName(options.ScenarioName);
  if (!scenario || scenario->Device != korva::sim::LinkoraModel::Varu) {
    return Fail("no Linkora Varu scenario named " + options.ScenarioName);
  }
  const int stop = TerminationDescriptor();
  korva::sim::PtyLinkora pty;
  // Both checks share one message; errno comes from whichever call failed.
  if (stop < 0 || !pty.Opened()) return Fail(std::string("no pseudo-terminal: ") + std::strerror(errno));
  const std::string port = pty.SlavePath();
  if (!options.LinkPath.empty() && symlink(port.c_str(), options.LinkPath.c_str()) != 0) {
    return Fail("cannot link " + options.LinkPath + ": " + std::strerror(errno));
  }
  // std::endl flushes, so a process reading stdout gets the path before serving starts.
  std::cout << port << std::endl;

  const korva::SystemClock clock;
  korva::sim::BluetoothLinkora linkora(clock, *scenario, options.Fault);
  pty.Serve(linkora, stop);
  // Removed only after Serve returns; the failure paths above return before a link exists.
  if (!options.LinkPath.empty()) unlink(options.LinkPath.c_str());
  close(stop);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = ParseOptions(argc, argv);
  // Help goes to stdout with status 0, a parse error to stderr with status 2.
  if (!options || options->Help) {
    (options ? std::cout : std::cerr) << kUsage;
    return options ? 0 : 2;
  }
  return Serve(*options);
}
