#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/temperature_units.h"

namespace korva {

enum class CliCommandKind { Telemetry, Status, Log };

struct CliCommand {
  CliCommandKind kind = CliCommandKind::Telemetry;
  // Set when the simulated Linkora stands in for the device: the scenario's name.
  std::optional<std::string> demoScenario;
  // --samples for telemetry and status, --rows for log; none means until interrupted.
  std::optional<long> count;
  std::optional<double> timeoutSeconds;
  // The temperature unit chosen on the command line instead of the stored preference.
  std::optional<TemperatureUnit> unit;
  std::string file;
};

// What the command line asks for: a command to run, a help or version text to print, or a usage error.
struct CliParse {
  std::optional<CliCommand> command;
  std::string help;
  std::string error;
};

CliParse ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace korva
