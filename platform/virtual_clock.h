#pragma once

#include <QCoreApplication>
#include <cmath>
#include <cstdint>

#include "platform/clock.h"

namespace korva {

// Time that passes only when waited for or advanced: a wait processes pending events once and jumps
// past its end. A simulated device on this clock answers as fast as the program asks, so a one-shot
// command in demo mode does not sit out the device's waits, and tests run in no real time.
class VirtualClock : public Clock {
 public:
  std::chrono::milliseconds Now() const override { return now_; }

  void WaitSeconds(double seconds) override {
    QCoreApplication::processEvents();
    Advance(std::chrono::milliseconds{static_cast<std::int64_t>(std::floor(seconds * 1000.0)) + 1});
  }

  void Advance(std::chrono::milliseconds step) { now_ += step; }

 private:
  std::chrono::milliseconds now_{0};
};

}  // namespace korva
