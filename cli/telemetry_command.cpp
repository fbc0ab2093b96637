/*
 * Prints each sample the acquisition cycle produces as one JSON line, the link name first and then
 * every field of the telemetry record. The sample loop decides when it ends.
 */
#include "cli/commands.h"
#include "cli/json_line.h"
#include "cli/sample_loop.h"
#include "cli/stderr_notifier.h"
#include "platform/system_clock.h"
#include "runtime/runtime.h"

namespace korva {

int RunTelemetryCommand(const CliCommand& command) {
  StderrNotifier notifier;
  SystemClock clock;
  Runtime run(clock, command.demoScenario, notifier);
  SampleLoop loop(command, run.Cycle);
  QObject::connect(&run.Cycle, &AcquisitionCycle::SampleReady, [&](const TelemetrySample& sample) {
    JsonLine line;
    line.Add("link", LinkName(sample.Link));
    AddTelemetryFields(sample.Record, line);
    loop.Print(line.Text());
  });
  return loop.Run();
}

}  // namespace korva
