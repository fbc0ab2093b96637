#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korva {

enum class CliCommandKind { Telemetry, Log };

struct CliCommand {
  CliCommandKind kind = CliCommandKind::Telemetry;
  // Set when the simulated Linkora stands in for the device: the scenario's name.
  std::optional<std::string> demoScenario;
  // --samples for telemetry, --rows for log; none means until interrupted.
  std::optional<long> count;
  std::optional<double> timeoutSeconds;
  std::string file;
};

// What the command line asks for: a command to run, a help text to print, or a usage error.
struct CliParse {
  std::optional<CliCommand> command;
  std::string help;
  std::string error;
};

CliParse ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace korva
