#pragma once

#include <QCoreApplication>
#include <cmath>

#include "platform/clock.h"

namespace korva::testkit {

// A clock that only moves when told to; a wait processes pending events once and jumps past its end.
class ManualClock final : public Clock {
 public:
  std::chrono::milliseconds Now() const override { return now_; }

  void WaitSeconds(double seconds) override {
    ++waits_;
    waitedSeconds_ += seconds;
    QCoreApplication::processEvents();
    Advance(std::chrono::milliseconds{static_cast<std::int64_t>(std::floor(seconds * 1000.0)) + 1});
  }

  void Advance(std::chrono::milliseconds step) { now_ += step; }
  int Waits() const { return waits_; }
  double WaitedSeconds() const { return waitedSeconds_; }

 private:
  std::chrono::milliseconds now_{0};
  int waits_ = 0;
  double waitedSeconds_ = 0;
};

}  // namespace korva::testkit
