#include "cli/sample_loop.h"

#include <QCoreApplication>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "cli/commands.h"

namespace korva {

SampleLoop::SampleLoop(const CliCommand& command, AcquisitionCycle& cycle)
    : command_(command), cycle_(cycle) {
  QObject::connect(&termination_, &TerminationSignals::Received, [this] { Finish(0); });
  timeout_.setSingleShot(true);
  QObject::connect(&timeout_, &QTimer::timeout, [this] {
    if (finished_) return;
    // The seconds as given, without the exponent that %g would write for a million; the command line
    // keeps them from 0.001 to 1000000, so they fit.
    char seconds[32];
    const auto written =
        std::to_chars(seconds, seconds + sizeof seconds, *command_.timeoutSeconds, std::chars_format::fixed);
    std::fprintf(stderr, "korva-tav-cli: timed out after %.*s s\n", static_cast<int>(written.ptr - seconds),
                 seconds);
    Finish(kExitTimedOut);
  });
}

void SampleLoop::Print(const std::string& line) {
  // A sample that was under way when the run ended is not printed.
  if (finished_) return;
  std::puts(line.c_str());
  std::fflush(stdout);
  if (command_.count && ++printed_ >= *command_.count) Finish(0);
}

int SampleLoop::Run() {
  if (!command_.replayFile.empty()) {
    QString problem;
    recording_ = OpenReplay(QString::fromStdString(command_.replayFile), problem);
    if (!recording_) {
      std::fprintf(stderr, "korva-tav-cli: %s\n", problem.toLocal8Bit().constData());
      return kExitFailure;
    }
    cycle_.Replay(*recording_, command_.replaySpeed);
    QObject::connect(&cycle_, &AcquisitionCycle::ReplayEnded, [this] { Finish(0); });
  }
  if (command_.timeoutSeconds) {
    // The command line bounds the time-out, so its milliseconds fit the timer.
    timeout_.start(std::chrono::milliseconds{std::lround(std::ceil(*command_.timeoutSeconds * 1000))});
  }
  cycle_.Start();
  return QCoreApplication::exec();
}

// The first reason to stop decides the exit status.
void SampleLoop::Finish(int status) {
  if (finished_) return;
  finished_ = true;
  cycle_.Stop();
  QCoreApplication::exit(status);
}

}  // namespace korva
