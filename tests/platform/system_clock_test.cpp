/*
 * Checks that SystemClock::WaitSeconds outlasts the requested time, runs queued Qt timer callbacks
 * even for a zero wait, and sleeps rather than busy-looping, the last judged by the process's own
 * CPU time.
 */
#include "platform/system_clock.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QTimer>

namespace korva {
namespace {

// Adds user and system CPU time; a wait of 0.3 s that spun would use close to 300 ms here, far
// above the 15 ms allowed below.
std::chrono::microseconds ProcessCpuTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto micros = [](const timeval& t) {
    return std::chrono::seconds{t.tv_sec} + std::chrono::microseconds{t.tv_usec};
  };
  return micros(usage.ru_utime) + micros(usage.ru_stime);
}

TEST(SystemClockTest, WaitLastsMoreThanTheGivenTimeAndRunsEvents) {
  SystemClock clock;
  bool ran = false;
  QTimer::singleShot(10, [&] { ran = true; });
  const auto start = clock.Now();
  clock.WaitSeconds(0.05);
  EXPECT_GT(clock.Now() - start, std::chrono::milliseconds{50});
  EXPECT_TRUE(ran);
}

TEST(SystemClockTest, ZeroWaitStillProcessesPendingEvents) {
  SystemClock clock;
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  clock.WaitSeconds(0);
  EXPECT_TRUE(ran);
}

TEST(SystemClockTest, WaitSleepsInsteadOfSpinning) {
  SystemClock clock;
  const auto cpuBefore = ProcessCpuTime();
  clock.WaitSeconds(0.3);
  EXPECT_LT(ProcessCpuTime() - cpuBefore, std::chrono::milliseconds{15});
}

}  // namespace
}  // namespace korva
