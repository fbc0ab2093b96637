#pragma once

#include "cli/command_line.h"

namespace korva {

inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitTimedOut = 3;
// A regulator's settings are written only with its ignition off.
inline constexpr int kExitIgnitionOn = 4;
// How a support conversation ended when it was not by the user.
inline constexpr int kExitTechSupportUnavailable = 5;
inline constexpr int kExitNoLinkoraConnected = 6;
inline constexpr int kExitSupportServerUnreachable = 7;

int RunTelemetryCommand(const CliCommand& command);
int RunStatusCommand(const CliCommand& command);
int RunLogCommand(const CliCommand& command);
int RunSettingsCommand(const CliCommand& command);
int RunSupportCommand(const CliCommand& command);
int RunSignalKCommand(const CliCommand& command);

}  // namespace korva
