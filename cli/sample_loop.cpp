#include "cli/sample_loop.h"

#include <QCoreApplication>
#include <cstdio>

#include "cli/commands.h"

namespace korva {

SampleLoop::SampleLoop(const CliCommand& command, AcquisitionCycle& cycle)
    : command_(command), cycle_(cycle) {
  QObject::connect(&termination_, &TerminationSignals::Received, [this] { Finish(0); });
  timeout_.setSingleShot(true);
  QObject::connect(&timeout_, &QTimer::timeout, [this] { Finish(kExitTimedOut); });
}

void SampleLoop::Print(const std::string& line) {
  // A sample that was under way when the run ended is not printed.
  if (finished_) return;
  std::puts(line.c_str());
  std::fflush(stdout);
  if (command_.count && ++printed_ >= *command_.count) Finish(0);
}

int SampleLoop::Run() {
  if (command_.timeoutSeconds) {
    timeout_.start(std::chrono::milliseconds{static_cast<long>(*command_.timeoutSeconds * 1000)});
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
