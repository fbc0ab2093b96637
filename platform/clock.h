#pragma once

#include <chrono>

namespace korva {

// Time as the link sees it. The real clock waits in the event loop; tests use a clock they advance.
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic milliseconds since an arbitrary start.
  virtual std::chrono::milliseconds Now() const = 0;
  // Returns once more than `seconds` have passed, having processed pending events at least once.
  virtual void WaitSeconds(double seconds) = 0;
};

}  // namespace korva
