/*
 * Delivers the termination signals as reads from a signalfd watched by a QSocketNotifier on the
 * event loop; blocking them first keeps their default action from ending the process.
 */
#include "platform/termination_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <csignal>

namespace korva {
namespace {

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void TerminationSignals::BlockTerminationSignals() {
  const sigset_t set = TerminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignals::TerminationSignals() {
  const sigset_t set = TerminationSet();
  descriptor_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  // If signalfd fails, no notifier is made and Received never fires.
  if (descriptor_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    signalfd_siginfo info{};
    // Drains every queued signal so the non-blocking descriptor stops reporting readable; several
    // signals at once give one Received.
    while (read(descriptor_, &info, sizeof info) == sizeof info) {
    }
    emit Received();
  });
}

TerminationSignals::~TerminationSignals() {
  notifier_.reset();
  if (descriptor_ >= 0) close(descriptor_);
}

}  // namespace korva
