#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "acquisition/acquisition_run.h"
#include "cli/commands.h"
#include "cli/json_line.h"
#include "cli/termination_signals.h"

namespace korva {

int RunTelemetryCommand(const CliCommand& command) {
  AcquisitionRun run(command.demoScenario);
  TerminationSignals termination;
  bool finished = false;
  // The first reason to stop decides the exit status; a poll that was waiting meanwhile prints nothing more.
  const auto finish = [&](int status) {
    if (finished) return;
    finished = true;
    run.Cycle.Stop();
    QCoreApplication::exit(status);
  };
  long printed = 0;
  QObject::connect(&run.Cycle, &AcquisitionCycle::PollCompleted, [&] {
    if (finished) return;
    JsonLine line;
    line.Add("link", LinkName(run.Session.Link));
    AddTelemetryFields(run.Session.Telemetry, line);
    std::puts(line.Text().c_str());
    std::fflush(stdout);
    if (command.count && ++printed >= *command.count) finish(0);
  });
  QObject::connect(&termination, &TerminationSignals::Received, [&] { finish(0); });
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, [&] { finish(kExitTimedOut); });
  if (command.timeoutSeconds) timeout.start(std::chrono::milliseconds{static_cast<long>(*command.timeoutSeconds * 1000)});
  run.Cycle.Start();
  return QCoreApplication::exec();
}

}  // namespace korva
