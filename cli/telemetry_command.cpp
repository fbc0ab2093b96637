#include "acquisition/acquisition_run.h"
#include "cli/commands.h"
#include "cli/json_line.h"
#include "cli/sample_loop.h"
#include "link/stderr_notifier.h"

namespace korva {

int RunTelemetryCommand(const CliCommand& command) {
  StderrNotifier notifier;
  AcquisitionRun run(command.demoScenario, notifier);
  SampleLoop loop(command, run.Cycle);
  QObject::connect(&run.Cycle, &AcquisitionCycle::PollCompleted, [&] {
    JsonLine line;
    line.Add("link", LinkName(run.Session.Link));
    AddTelemetryFields(run.Session.Telemetry, line);
    loop.Print(line.Text());
  });
  return loop.Run();
}

}  // namespace korva
