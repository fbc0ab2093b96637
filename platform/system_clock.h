#pragma once

#include <QElapsedTimer>

#include "platform/clock.h"

namespace korva {

// The real clock: a monotonic timer, and waits that sleep in a nested event loop until the next
// event or the deadline, so the user interface keeps running without burning a core.
class SystemClock final : public Clock {
 public:
  SystemClock();
  std::chrono::milliseconds Now() const override;
  void WaitSeconds(double seconds) override;

 private:
  QElapsedTimer elapsed_;
};

}  // namespace korva
