/*
 * Runs the log command. The data log is opened first, then acquisition starts and each sample goes
 * to the logger. The run stops when the requested number of rows is written, when the logger ends,
 * or when a termination signal arrives.
 */
#include <QCoreApplication>
#include <QSettings>

#include "cli/commands.h"
#include "cli/stderr_notifier.h"
#include "logging/data_logger.h"
#include "platform/system_clock.h"
#include "platform/termination_signals.h"
#include "preferences/preferences.h"
#include "runtime/runtime.h"

namespace korva {

int RunLogCommand(const CliCommand& command) {
  StderrNotifier notifier;
  DataLogger logger;
  logger.SetTimeColumn(LogTimeOfRows(QSettings()));
  if (!logger.Start(QString::fromStdString(command.file))) {
    notifier.ShowError(logger.ErrorText().toStdString());
    return kExitFailure;
  }
  SystemClock clock;
  Runtime run(clock, command.demoScenario, notifier);
  TerminationSignals termination;
  const auto finish = [&](int status) {
    logger.Stop();
    run.Cycle.Stop();
    QCoreApplication::exit(status);
  };
  long written = 0;
  QObject::connect(&run.Cycle, &AcquisitionCycle::SampleReady, &logger, &DataLogger::Take);
  QObject::connect(&logger, &DataLogger::RowWritten, [&] {
    // The count is of rows written, not of samples taken; without a count, only the logger's end
    // or a signal stops the run.
    if (command.count && ++written >= *command.count) finish(0);
  });
  QObject::connect(&logger, &DataLogger::Ended, [&](bool failed) {
    // A logger that ends with a failure reports its error and exits with kExitFailure; a normal
    // end exits with 0.
    if (failed) notifier.ShowError(logger.ErrorText().toStdString());
    finish(failed ? kExitFailure : 0);
  });
  QObject::connect(&termination, &TerminationSignals::Received, [&] { finish(0); });
  run.Cycle.Start();
  const int status = QCoreApplication::exec();
  logger.Stop();
  return status;
}

}  // namespace korva
