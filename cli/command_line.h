#pragma once

#include <optional>
#include <string>
#include <vector>

#include "display/temperature_units.h"

namespace korva {

enum class CliCommandKind {
  Telemetry,
  Status,
  Log,
  SettingsRead,
  SettingsWrite,
  SettingsDiff,
  Support,
  SignalK
};

struct CliCommand {
  CliCommandKind kind = CliCommandKind::Telemetry;
  // Set when the simulated Linkora stands in for the device: the scenario's name.
  std::optional<std::string> demoScenario;
  // --samples for telemetry and status, --rows for log; none means until interrupted.
  std::optional<long> count;
  std::optional<double> timeoutSeconds;
  // The temperature unit chosen on the command line instead of the stored preference.
  std::optional<TemperatureUnit> unit;
  // The log file; for the settings commands the settings file written or compared.
  std::string file;
  // The regulator, 1 or 2, whose settings are read or written.
  int regulator = 0;
  // settings read --out: where the document goes instead of standard output.
  std::string outFile;
  // settings write: whether the written image is read back and compared.
  bool verify = true;
  // settings diff: the second file, or the regulator read instead.
  std::string secondFile;
  std::optional<int> readRegulator;
  // telemetry and status: a data log played back instead of a link, and how fast.
  std::string replayFile;
  double replaySpeed = 1;
  // support: whether a settings write the technician sends is allowed or declined without asking.
  std::optional<bool> allowWrites;
  // signalk: the server's address (ws:// or wss://) and the token it is given, if any.
  std::string server;
  std::string token;
};

// What the command line asks for: a command to run, a help or version text to print, or a usage error.
struct CliParse {
  std::optional<CliCommand> command;
  std::string help;
  std::string error;
};

CliParse ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace korva
