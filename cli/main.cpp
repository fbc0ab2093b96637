/*
 * Parses the arguments and passes them to the matching command runner, whose result becomes the
 * exit status. Help text goes to standard output with status 0, and usage errors go to standard
 * error with kExitUsage.
 */
#include <QCoreApplication>
#include <cstdio>

#include "cli/command_line.h"
#include "cli/commands.h"
#include "platform/termination_signals.h"

int main(int argc, char** argv) {
  korva::TerminationSignals::BlockTerminationSignals();
  QCoreApplication app(argc, argv);
  // These are set before any command runs so that every default-constructed QSettings reads the
  // same stored preferences.
  QCoreApplication::setOrganizationName("Brindale");
  QCoreApplication::setApplicationName("TAV");
  const korva::CliParse parse = korva::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parse.help.empty()) {
    std::fputs(parse.help.c_str(), stdout);
    return 0;
  }
  if (!parse.command) {
    std::fputs(parse.error.c_str(), stderr);
    return korva::kExitUsage;
  }
  switch (parse.command->kind) {
    case korva::CliCommandKind::Telemetry:
      return korva::RunTelemetryCommand(*parse.command);
    case korva::CliCommandKind::Status:
      return korva::RunStatusCommand(*parse.command);
    case korva::CliCommandKind::Log:
      return korva::RunLogCommand(*parse.command);
    case korva::CliCommandKind::SettingsRead:
    case korva::CliCommandKind::SettingsWrite:
    case korva::CliCommandKind::SettingsDiff:
      return korva::RunSettingsCommand(*parse.command);
    case korva::CliCommandKind::Support:
      return korva::RunSupportCommand(*parse.command);
    case korva::CliCommandKind::SignalK:
      return korva::RunSignalKCommand(*parse.command);
  }
  // Reached only for a kind outside the enum's named values.
  return korva::kExitUsage;
}
