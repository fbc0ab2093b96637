/*
 * Checks how acquisition samples become trend points and how TrendHistory keeps them.
 * SimulatedSamples runs a simulated scenario on a manual clock and returns the session's sample
 * after each acquisition. TrendPointOf copies values with a validity mask; TrendHistory thins
 * points by time through Take, drops the oldest once full and finds index ranges by time.
 */
#include "history/trend_history.h"

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "tests/testkit/manual_clock.h"
#include "tests/testkit/recording_notifier.h"

namespace korva {
namespace {

using std::chrono::milliseconds;

// Samples of a simulated installation, as the acquisition publishes them.
class SimulatedSamples {
 public:
  // clock_ and notifier_ are declared before run_, so they exist when run_ is constructed with
  // references to them.
  explicit SimulatedSamples(const char* scenario) : run_{clock_, std::string(scenario), notifier_} {}

  // Advances the clock before each acquisition; 200 ms by default, so consecutive samples differ
  // in time.
  TelemetrySample Next(milliseconds after = milliseconds{200}) {
    clock_.Advance(after);
    run_.Cycle.LocalDataAcquisitionTimerTimer();
    return run_.Session.Sample();
  }

 private:
  testkit::ManualClock clock_;
  testkit::RecordingNotifier notifier_;
  Runtime run_;
};

TEST(TrendHistoryTest, APointHoldsWhatTheGaugesShowAndGapsWhereTheyAreGrey) {
  SimulatedSamples twin("twin");
  const TelemetrySample sample = twin.Next();
  const TrendPoint point = TrendPointOf(sample);
  EXPECT_EQ(point.Time, sample.Time);
  EXPECT_TRUE(point.IsValid(TrendQuantity::BatteryVoltage));
  EXPECT_FLOAT_EQ(point.Value(TrendQuantity::BatteryVoltage), sample.Record.BatteryVoltage);
  EXPECT_TRUE(point.IsValid(TrendQuantity::StarAlternatorCurrent));
  EXPECT_TRUE(point.IsValid(TrendQuantity::PortAlternatorTemperature));

  SimulatedSamples single("single-vsx");
  const TrendPoint alone = TrendPointOf(single.Next());
  EXPECT_TRUE(alone.IsValid(TrendQuantity::BatteryVoltage));
  // A single installation has exactly one side with a regulator, so exactly one alternator current
  // is valid.
  EXPECT_NE(alone.IsValid(TrendQuantity::PortAlternatorCurrent),
            alone.IsValid(TrendQuantity::StarAlternatorCurrent))
      << "one side has no regulator";

  TelemetrySample lost = sample;
  lost.Link = LinkKind::None;
  // A sample with no link and cleared validity must give a point with no valid quantity at all.
  ClearValidity(lost.Record);
  EXPECT_EQ(TrendPointOf(lost).ValidMask, 0);
}

TEST(TrendHistoryTest, TemperaturesAreKeptInCelsius) {
  SimulatedSamples twin("twin");
  const TelemetrySample sample = twin.Next();
  EXPECT_FLOAT_EQ(TrendPointOf(sample).Value(TrendQuantity::BatteryTemperature),
                  static_cast<float>(sample.Record.BatteryTemperature));
}

TEST(TrendHistoryTest, SamplesAreKeptAtTheDisplaysRateAtMost) {
  SimulatedSamples twin("twin");
  TrendHistory history;
  int kept = 0;
  // 30 samples 100 ms apart span 3 s; Take keeps one about every kSpacing, 10 in all, and returns
  // whether it kept the sample.
  for (int i = 0; i < 30; ++i) kept += history.Take(twin.Next(milliseconds{100}));
  EXPECT_EQ(kept, 10);
  for (std::size_t i = 1; i < history.Size(); ++i)
    EXPECT_GE(history.At(i).Time - history.At(i - 1).Time, TrendHistory::kSpacing);
}

TEST(TrendHistoryTest, AFullHistoryLetsTheOldestGoAndFindsRangesByTime) {
  // Capacity 4: of six points at 0 to 1500 ms, the two oldest are dropped, leaving 600, 900, 1200
  // and 1500.
  TrendHistory history(4);
  for (int i = 0; i < 6; ++i) history.Add({.Time = milliseconds{i * 300}});
  ASSERT_EQ(history.Size(), 4u);
  EXPECT_EQ(history.At(0).Time, milliseconds{600});
  // Ranges are half-open index pairs: 700 to 1200 ms starts at 900 (index 1) and includes 1200
  // (index 2), so it ends at 3.
  EXPECT_EQ(history.Between(milliseconds{700}, milliseconds{1200}),
            std::make_pair(std::size_t{1}, std::size_t{3}));
  // A range before every kept point is empty.
  EXPECT_EQ(history.Between(milliseconds{0}, milliseconds{100}),
            std::make_pair(std::size_t{0}, std::size_t{0}));
  EXPECT_EQ(history.Between(milliseconds{0}, milliseconds{9000}),
            std::make_pair(std::size_t{0}, std::size_t{4}));
  // A day at one point per 300 ms: 86,400,000 / 300 = 288,000 points.
  EXPECT_EQ(TrendHistory::kDayOfPoints, 288'000u);
  EXPECT_LE(TrendHistory::FullBytes(), 17u * 1024 * 1024);
}

}  // namespace
}  // namespace korva
