#pragma once

#include <chrono>
#include <cmath>

#include "link/clock.h"

namespace korva::sim {

// Time moves only when the test says so; a wait moves it just past its end.
class ManualClock final : public Clock {
 public:
  std::chrono::milliseconds Now() const override { return now_; }
  void WaitSeconds(double seconds) override {
    Advance(std::chrono::milliseconds{static_cast<long>(std::ceil(seconds * 1000)) + 1});
  }
  void Advance(std::chrono::milliseconds duration) { now_ += duration; }

 private:
  std::chrono::milliseconds now_{0};
};

}  // namespace korva::sim
