#pragma once

#include "cli/command_line.h"

namespace korva {

inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitTimedOut = 3;

int RunTelemetryCommand(const CliCommand& command);
int RunStatusCommand(const CliCommand& command);
int RunLogCommand(const CliCommand& command);

}  // namespace korva
