/*
 * Checks the simulated charging system. A ChargingSystem is built from a named scenario and
 * advanced to absolute times with AdvanceTo, and State then gives the battery, both regulator
 * slots, the BMS and the field reduction at that time. The tests follow warm-up, bulk and float,
 * and the split of current between alternators and load. They also cover heating and state of
 * charge, an engine's stop and restart, the slave's field limit and the scripted fault cycle.
 * Finally they check that the result does not depend on step size, and what each scenario fits.
 */
#include "sim/charging_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korva::sim {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

ChargingSystem At(std::string_view scenario, milliseconds time) {
  // Each call builds a fresh system, so the time counts from the scenario's start. The name must
  // be a known scenario, since the lookup result is dereferenced directly.
  ChargingSystem system(*ScenarioFromName(scenario));
  system.AdvanceTo(time);
  return system;
}

TEST(ChargingSystemTest, EngineRunsThroughWarmUpBulkAndFloat) {
  struct Expectation {
    milliseconds Time;
    ChargingStage Stage;
  };
  // The cases one second either side of kWarmUpTime + kBulkTime pin the first regulator's switch
  // from bulk to float to exactly that sum.
  for (const auto& [time, stage] :
       {Expectation{seconds{10}, ChargingStage::WarmUp}, Expectation{seconds{25}, ChargingStage::BulkAbsorb},
        Expectation{kWarmUpTime + kBulkTime - seconds{1}, ChargingStage::BulkAbsorb},
        Expectation{kWarmUpTime + kBulkTime + seconds{1}, ChargingStage::Float}}) {
    const RegulatorStatus regulator = At("twin", time).State().Regulators[0];
    EXPECT_TRUE(regulator.Ignition);
    EXPECT_EQ(regulator.Stage, stage) << time.count() << " ms";
  }
}

TEST(ChargingSystemTest, NoChargingDuringWarmUp) {
  const ChargingState state = At("twin", seconds{15}).State();
  for (const RegulatorStatus& regulator : state.Regulators) {
    // During warm-up the engine turns fast but the field stays off, so the load alone drains the
    // battery and its current is negative.
    EXPECT_GT(regulator.EngineRpm, 1500);
    EXPECT_EQ(regulator.FieldPercent, 0);
    EXPECT_EQ(regulator.AlternatorCurrent, 0);
  }
  EXPECT_LT(state.Battery.Current, 0);
}

// The battery's voltage tells the stage: at rest, held at the bulk set point, then at the float set point.
TEST(ChargingSystemTest, BatteryVoltageFollowsTheStage) {
  struct Expectation {
    milliseconds Time;
    double Low;
    double High;
  };
  const milliseconds start = seconds{5};  // the single VSX starts after five seconds
  // At 4 s the engine has not started and the battery rests between 12.6 and 12.9 V. A minute into
  // bulk it is held between 14.2 and 14.4 V, and a minute into float between 13.4 and 13.6 V.
  for (const auto& [time, low, high] :
       {Expectation{seconds{4}, 12.6, 12.9}, Expectation{start + kWarmUpTime + seconds{60}, 14.2, 14.4},
        Expectation{start + kWarmUpTime + kBulkTime + seconds{60}, 13.4, 13.6}}) {
    const double voltage = At("single-vsx", time).State().Battery.Voltage;
    EXPECT_GE(voltage, low) << time.count() << " ms";
    EXPECT_LE(voltage, high) << time.count() << " ms";
  }
}

TEST(ChargingSystemTest, BatteryCurrentIsAlternatorsLessLoad) {
  for (const std::string_view name : ScenarioNames()) {
    ChargingSystem system(*ScenarioFromName(name));
    // Seven-second steps over five minutes sample every scenario at uneven points. Both regulator
    // slots are summed each time, and the identity must hold to within 1e-9.
    for (milliseconds time{0}; time < minutes{5}; time += seconds{7}) {
      system.AdvanceTo(time);
      const ChargingState& state = system.State();
      EXPECT_NEAR(
          state.Battery.Current,
          state.Regulators[0].AlternatorCurrent + state.Regulators[1].AlternatorCurrent - state.LoadCurrent,
          1e-9)
          << name << " at " << time.count() << " ms";
      EXPECT_GT(state.LoadCurrent, 0);
    }
  }
}

TEST(ChargingSystemTest, ChargingRaisesTemperaturesAndStateOfCharge) {
  ChargingSystem system(*ScenarioFromName("twin"));
  system.AdvanceTo(seconds{30});
  const ChargingState early = system.State();
  // This is the end of bulk for the first engine, the longest stretch of charging before float.
  system.AdvanceTo(kWarmUpTime + kBulkTime);
  const ChargingState later = system.State();
  EXPECT_GT(later.Battery.SocPercent, early.Battery.SocPercent);
  EXPECT_GT(later.Battery.Temperature, early.Battery.Temperature);
  for (std::size_t i = 0; i < 2; ++i) {
    // Each alternator must warm by more than 20 over that stretch, while the regulators only need
    // to warm at all.
    EXPECT_GT(later.Regulators[i].AlternatorTemperature, early.Regulators[i].AlternatorTemperature + 20);
    EXPECT_GT(later.Regulators[i].Temperature, early.Regulators[i].Temperature);
  }
}

TEST(ChargingSystemTest, StoppedEngineLeavesTheBatteryToTheOther) {
  const Scenario twin = *ScenarioFromName("twin");
  // The second engine stops at its RunTime. Thirty seconds later its current is below 0.1, while
  // the first engine still charges at more than 10.
  const milliseconds stop = twin.Regulators[1].Engine.RunTime;
  const ChargingState state = At("twin", stop + seconds{30}).State();
  const RegulatorStatus& stopped = state.Regulators[1];
  EXPECT_FALSE(stopped.Ignition);
  EXPECT_LT(stopped.EngineRpm, 1);
  EXPECT_LT(stopped.AlternatorCurrent, 0.1);
  EXPECT_TRUE(state.Regulators[0].Ignition);
  EXPECT_GT(state.Regulators[0].AlternatorCurrent, 10);

  const RegulatorStatus restarted =
      At("twin", stop + twin.Regulators[1].Engine.RestTime + seconds{5}).State().Regulators[1];
  EXPECT_TRUE(restarted.Ignition);
  EXPECT_EQ(restarted.Stage, ChargingStage::WarmUp);
}

TEST(ChargingSystemTest, SlaveIsLimitedToTheMastersField) {
  const ChargingState state = At("twin", seconds{60}).State();
  EXPECT_GT(state.SlaveFieldLimitPercent, 10);
  // In the twin scenario the slave's limit equals the master's field exactly. The single-vsx
  // scenario has no slave, and its limit is 0.
  EXPECT_DOUBLE_EQ(state.SlaveFieldLimitPercent, state.Regulators[0].FieldPercent);
  EXPECT_EQ(At("single-vsx", seconds{60}).State().SlaveFieldLimitPercent, 0);
}

// Each fault step lasts long enough for the output to settle to what the fault allows.
TEST(ChargingSystemTest, FaultCycleLimitsTheOutput) {
  ChargingSystem system(*ScenarioFromName("faults"));
  const auto settled = [&](int step) {
    // Reads step n 100 ms before step 10 + n ends. For example, settled(1) advances to twelve
    // steps less 100 ms.
    system.AdvanceTo(kFaultCycleStep * (10 + step) + kFaultCycleStep - milliseconds{100});
    return system.State().Regulators[0];
  };
  // Ten steps in, the first regulator starts the cycle again, charging in bulk.
  EXPECT_EQ(settled(0).Faults, RegulatorFaults{});
  // Still the state left by settled(0): bulk output before any fault.
  EXPECT_GT(system.State().Regulators[0].FieldPercent, 55);
  const RegulatorStatus warning = settled(1);
  EXPECT_EQ(warning.Faults, RegulatorFaults{.Warning = true});
  EXPECT_LE(warning.FieldPercent, 55);
  const RegulatorStatus critical = settled(2);
  EXPECT_EQ(critical.Faults, RegulatorFaults{.Critical = true});
  EXPECT_LE(critical.FieldPercent, 15);
  const RegulatorStatus settings = settled(3);
  EXPECT_EQ(settings.Faults, RegulatorFaults{.Settings = true});
  // A settings fault stops charging almost entirely, leaving less than 1 of current.
  EXPECT_LT(settings.AlternatorCurrent, 1);
  const RegulatorStatus lowRpm = settled(4);
  EXPECT_EQ(lowRpm.Faults, RegulatorFaults{.LowRpm = true});
  EXPECT_LT(lowRpm.EngineRpm, 600);
  // Two steps ahead, the second regulator meanwhile shows a different fault.
  EXPECT_EQ(system.State().Regulators[1].Faults, RegulatorFaults{.Warning = true});
}

TEST(ChargingSystemTest, SameTimeSameStateHoweverTheModelIsAdvanced) {
  ChargingSystem inOneGo(*ScenarioFromName("faults"));
  ChargingSystem inSmallSteps(*ScenarioFromName("faults"));
  // One jump is compared with 37 ms steps, which do not divide 95 s: the loop stops at 94979 ms,
  // and the last call covers the remaining 21 ms.
  inOneGo.AdvanceTo(seconds{95});
  for (milliseconds time{0}; time <= seconds{95}; time += milliseconds{37}) inSmallSteps.AdvanceTo(time);
  inSmallSteps.AdvanceTo(seconds{95});
  const ChargingState& a = inOneGo.State();
  const ChargingState& b = inSmallSteps.State();
  // The comparison is exact equality, not a tolerance, so the model must not depend on step size
  // at all.
  EXPECT_EQ(a.Battery.Voltage, b.Battery.Voltage);
  EXPECT_EQ(a.Battery.SocPercent, b.Battery.SocPercent);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(a.Regulators[i].AlternatorCurrent, b.Regulators[i].AlternatorCurrent);
    EXPECT_EQ(a.Regulators[i].AlternatorTemperature, b.Regulators[i].AlternatorTemperature);
  }
}

TEST(ChargingSystemTest, ScenarioSetsWhatIsFittedAndMeasured) {
  const ChargingState twin = At("twin", seconds{1}).State();
  EXPECT_TRUE(twin.Regulators[0].Present && twin.Regulators[1].Present);
  EXPECT_EQ(twin.Regulators[0].Side, EngineSide::Port);
  EXPECT_EQ(twin.Regulators[1].Side, EngineSide::Starboard);
  EXPECT_FALSE(twin.Regulators[0].Slave);
  EXPECT_TRUE(twin.Regulators[1].Slave);
  EXPECT_TRUE(twin.Bms.Present);
  // Only the charge-allowed bit of the BMS status is checked.
  EXPECT_NE(twin.Bms.StatusBits & kBmsChargeAllowed, 0);

  const ChargingState single = At("single-vsx", seconds{1}).State();
  EXPECT_EQ(single.Regulators[0].Type, RegulatorType::VSX);
  EXPECT_FALSE(single.Regulators[1].Present);
  EXPECT_FALSE(single.Bms.Present);

  const ChargingState legacy = At("legacy-ktr", seconds{1}).State();
  EXPECT_EQ(legacy.Regulators[0].Type, RegulatorType::KTR);
  EXPECT_TRUE(legacy.Reduction.Active);
}

}  // namespace
}  // namespace korva::sim
