#include <QCoreApplication>
#include <QTimer>

#include "acquisition/acquisition_run.h"
#include "cli/commands.h"
#include "link/stderr_notifier.h"
#include "cli/termination_signals.h"
#include "logging/data_log.h"

namespace korva {

int RunLogCommand(const CliCommand& command) {
  StderrNotifier notifier;
  DataLog log;
  if (!log.Start(QString::fromStdString(command.file))) {
    notifier.ShowError(log.ErrorText().toStdString());
    return kExitFailure;
  }
  AcquisitionRun run(command.demoScenario, notifier);
  TerminationSignals termination;
  QTimer dataLoggingTimer;
  const auto finish = [&](int status) {
    dataLoggingTimer.stop();
    run.Cycle.Stop();
    QCoreApplication::exit(status);
  };
  long written = 0;
  QObject::connect(&dataLoggingTimer, &QTimer::timeout, [&] {
    if (!log.Tick(run.Session.Telemetry)) {
      notifier.ShowError(log.ErrorText().toStdString());
      finish(kExitFailure);
    } else if (!log.IsOn() || (command.count && ++written >= *command.count)) {
      finish(0);
    }
  });
  QObject::connect(&termination, &TerminationSignals::Received, [&] { finish(0); });
  dataLoggingTimer.start(kDataLoggingInterval);
  run.Cycle.Start();
  const int status = QCoreApplication::exec();
  log.Stop();
  return status;
}

}  // namespace korva
