#include "platform/system_clock.h"

#include <QEventLoop>
#include <QTimer>
#include <cmath>

namespace korva {

SystemClock::SystemClock() { elapsed_.start(); }

std::chrono::milliseconds SystemClock::Now() const { return std::chrono::milliseconds{elapsed_.elapsed()}; }

void SystemClock::WaitSeconds(double seconds) {
  // "More than" the given time: with millisecond resolution the first instant that counts is one
  // millisecond past the given time.
  const auto wait = std::chrono::milliseconds{static_cast<std::int64_t>(std::floor(seconds * 1000.0)) + 1};
  const auto deadline = Now() + wait;
  QTimer wakeUp;
  wakeUp.setSingleShot(true);
  wakeUp.setTimerType(Qt::PreciseTimer);
  QEventLoop loop;
  do {
    wakeUp.start(std::max(deadline - Now(), std::chrono::milliseconds{0}));
    loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  } while (Now() < deadline);
}

}  // namespace korva
