#pragma once

#include "platform/virtual_clock.h"

namespace korva::testkit {

// A clock that only moves when told to, and counts the waits it was asked for.
class ManualClock final : public VirtualClock {
 public:
  void WaitSeconds(double seconds) override {
    ++waits_;
    waitedSeconds_ += seconds;
    VirtualClock::WaitSeconds(seconds);
  }

  int Waits() const { return waits_; }
  double WaitedSeconds() const { return waitedSeconds_; }

 private:
  int waits_ = 0;
  double waitedSeconds_ = 0;
};

}  // namespace korva::testkit
