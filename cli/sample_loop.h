#pragma once

#include <QTimer>
#include <string>

#include "acquisition/acquisition_cycle.h"
#include "cli/command_line.h"
#include "history/data_log_recording.h"
#include "platform/termination_signals.h"

namespace korva {

// Runs the acquisition cycle and prints one line per sample until the requested number of samples,
// the time-out or a termination signal, whichever comes first.
class SampleLoop {
 public:
  SampleLoop(const CliCommand& command, AcquisitionCycle& cycle);

  // Prints the sample's line; the last requested sample ends the run.
  void Print(const std::string& line);

  // The exit status: 0 after the samples, the end of a replay or a termination signal, kExitTimedOut
  // after the time-out, kExitFailure when the file to replay cannot be played.
  int Run();

 private:
  void Finish(int status);

  const CliCommand& command_;
  AcquisitionCycle& cycle_;
  TerminationSignals termination_;
  QTimer timeout_;
  std::optional<DataLogRecording> recording_;
  long printed_ = 0;
  bool finished_ = false;
};

}  // namespace korva
