/*
 * Publishes telemetry to a Signal K server. The runtime's acquisition cycle hands each sample to
 * the publisher through a Qt connection, and the sample loop runs the event loop and decides when
 * the command ends. A refusal by the server is only reported on standard error.
 */
#include <QUrl>
#include <cstdio>

#include "cli/commands.h"
#include "cli/sample_loop.h"
#include "cli/stderr_notifier.h"
#include "platform/system_clock.h"
#include "runtime/runtime.h"
#include "signalk/signalk_publisher.h"

namespace korva {

int RunSignalKCommand(const CliCommand& command) {
  StderrNotifier notifier;
  SystemClock clock;
  Runtime run(clock, command.demoScenario, notifier);
  SignalKPublisher publisher(QUrl(QString::fromStdString(command.server)),
                             QString::fromStdString(command.token));
  QObject::connect(&publisher, &SignalKPublisher::Refused, [](const QString& reason) {
    std::fprintf(stderr, "korva-tav-cli: the Signal K server refused the connection: %s\n",
                 reason.toLocal8Bit().constData());
  });
  QObject::connect(&run.Cycle, &AcquisitionCycle::SampleReady, &publisher, &SignalKPublisher::Publish);
  SampleLoop loop(command, run.Cycle);
  // Both connections exist before the publisher starts, so a refusal that comes at once is still
  // reported.
  publisher.Start();
  return loop.Run();
}

}  // namespace korva
