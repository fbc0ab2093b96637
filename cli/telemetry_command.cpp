#include "acquisition/acquisition_run.h"
#include "cli/commands.h"
#include "cli/json_line.h"
#include "cli/sample_loop.h"

namespace korva {

int RunTelemetryCommand(const CliCommand& command) {
  AcquisitionRun run(command.demoScenario);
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
