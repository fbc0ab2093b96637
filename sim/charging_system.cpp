/*
 * Simulates a boat's charging system in fixed model steps: engines, regulators, alternators, a
 * house battery and an optional battery management system. The constructor builds the starting
 * state from the scenario and runs one Update at time zero. AdvanceTo then runs Update once for
 * each whole kModelStep up to the requested time, so results depend on the number of steps, not on
 * how often it is called. Each Update runs in this order: load and engines, the charge demand, the
 * alternators' shares, the battery, then the readings derived from the battery and the shared
 * master and BMS values. Most readings move toward their targets through a first-order lag.
 */
#include "sim/charging_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korva::sim {
namespace {

using std::chrono::milliseconds;

// The step in seconds, used by every lag and by the charge counting.
constexpr double kStepSeconds = std::chrono::duration<double>(kModelStep).count();
constexpr double kAmbientTemperature = 25;
constexpr double kBatteryRestTemperature = 22;
constexpr double kBatteryCapacityAh = 400;
constexpr double kInitialSoc = 72;
constexpr double kBulkVoltage = 14.35;
constexpr double kFloatVoltage = 13.5;
constexpr double kFloatCurrent = 3;
constexpr double kInternalResistance = 0.004;
constexpr double kLowRpm = 450;
// The fault cycle has five steps: none, warning, critical, settings, low rpm.
constexpr int kFaultCycleLength = 5;

double Seconds(milliseconds time) { return std::chrono::duration<double>(time).count(); }

double Wave(milliseconds time, double periodSeconds, double phase = 0) {
  return std::sin(2 * std::numbers::pi * Seconds(time) / periodSeconds + phase);
}

// First-order lag: every reading drifts toward where the physics wants it rather than jumping.
double Approach(double value, double target, double timeConstantSeconds) {
  // Each step covers the same fraction of the remaining gap, so the value never overshoots. With a
  // step equal to the time constant, 0 heading to 10 reaches about 6.32 after one step.
  return value + (target - value) * (1 - std::exp(-kStepSeconds / timeConstantSeconds));
}

// The boat's consumers switch on and off at unrelated periods; the sum never drops to nothing.
double LoadAt(milliseconds time) {
  // The wave amplitudes add up to 12, so the load always stays between 2 and 26.
  return 14 + 6 * Wave(time, 73) + 4 * Wave(time, 29, 1) + 2 * Wave(time, 11, 2);
}

// About 12.6 V half charged and 12.9 V full.
double RestingVoltage(double soc) { return 12.3 + 0.006 * soc; }

// Charge acceptance tapers as the battery fills.
double BulkAcceptance(double soc) {
  // Worked: 400 × 0.35 = 140 at or below 70% charge. At 85% the factor is 0.5, giving 70. Above
  // 97% the floor of 0.1 keeps it at 14.
  return kBatteryCapacityAh * 0.35 * std::clamp((100 - soc) / 30, 0.1, 1.0);
}

// An alternator gives little below fast idle and its full rating from about 2000 rpm.
double RpmFactor(double rpm) { return std::clamp((rpm - 600) / 1400, 0.0, 1.0); }

ChargingStage StageAfter(milliseconds runningFor) {
  // The stage follows only from how long the engine has run since it started.
  if (runningFor < kWarmUpTime) return ChargingStage::WarmUp;
  if (runningFor < kWarmUpTime + kBulkTime) return ChargingStage::BulkAbsorb;
  return ChargingStage::Float;
}

RegulatorFaults ScheduledFaults(const RegulatorSetup& setup, milliseconds time) {
  // A regulator without an offset never faults.
  if (!setup.FaultCycleOffset) return {};
  // Dividing the two durations gives a whole count of fault steps. With offset 2, the third step
  // (count 2) gives (2+2)%5 = 4, which is low rpm.
  const auto step = (time / kFaultCycleStep + *setup.FaultCycleOffset) % kFaultCycleLength;
  return {.Warning = step == 1, .Critical = step == 2, .Settings = step == 3, .LowRpm = step == 4};
}

double TargetRpm(const RegulatorSetup& setup, const RegulatorStatus& regulator, milliseconds time) {
  if (!regulator.Ignition) return 0;
  if (regulator.Faults.LowRpm) return kLowRpm;
  // The cruising speed wanders ±3% over a 47-second period.
  return setup.CruisingRpm * (1 + 0.03 * Wave(time, 47));
}

// The share of its full output that a regulator may drive.
double OutputLimit(const RegulatorFaults& faults, const FieldReduction& reduction) {
  double limit = 1;
  // A settings fault outranks critical, which outranks warning. A warning with a 20% reduction
  // gives 0.5 × 0.8 = 0.4.
  if (faults.Settings) {
    limit = 0;
  } else if (faults.Critical) {
    limit = 0.1;
  } else if (faults.Warning) {
    limit = 0.5;
  }
  if (reduction.Active) limit *= 1 - reduction.Percent / 100.0;
  return limit;
}

std::uint8_t BmsStatusBits(const BatteryStatus& battery) {
  // Discharge is always allowed. Charge is allowed below 99%, balancing is set above 90%, and the
  // charging flag is set when more than 1 flows in.
  std::uint8_t bits = kBmsDischargeAllowed;
  if (battery.SocPercent < 99) bits |= kBmsChargeAllowed;
  if (battery.SocPercent > 90) bits |= kBmsBalancing;
  if (battery.Current > 1) bits |= kBmsCharging;
  return bits;
}

RegulatorStatus InitialRegulator(const RegulatorSetup& setup) {
  // An absent regulator keeps a default state with Present false, so Update skips its engine and
  // its readings.
  if (!setup.Present) return {};
  return RegulatorStatus{.Present = true,
                         .Type = setup.Type,
                         .Side = setup.Side,
                         .Slave = setup.Slave,
                         .Temperature = kAmbientTemperature,
                         .TachComp = setup.TachComp,
                         .AlternatorTemperature = kAmbientTemperature,
                         .AlternatorCurrentMeasured = setup.AlternatorCurrentSensor,
                         .AlternatorTemperatureMeasured = setup.AlternatorTemperatureSensor};
}

}  // namespace

ChargingSystem::ChargingSystem(const Scenario& scenario) : scenario_(scenario) {
  for (std::size_t i = 0; i < state_.Regulators.size(); ++i) {
    state_.Regulators[i] = InitialRegulator(scenario.Regulators[i]);
  }
  state_.Battery = {.Voltage = RestingVoltage(kInitialSoc),
                    .Temperature = kBatteryRestTemperature,
                    .SocPercent = kInitialSoc,
                    .VoltageMeasured = true,
                    .CurrentMeasured = true,
                    .TemperatureMeasured = true};
  state_.Bms.Present = scenario.BatteryManagement;
  // Only the first regulator's system voltage sets the basis: 24 gives 2, 12 gives 1.
  state_.VoltageBasis = scenario.Regulators[0].SystemVoltage / 12.0;
  state_.Reduction = {.Active = scenario.FieldReductionPercent > 0,
                      .Percent = scenario.FieldReductionPercent};
  // Runs a step at time zero, so the state is consistent before the first AdvanceTo.
  Update();
}

void ChargingSystem::AdvanceTo(milliseconds time) {
  // Only whole steps run. From 0, a target of 2.5 steps runs two updates, and the remainder waits
  // for a later call.
  while (time_ + kModelStep <= time) {
    time_ += kModelStep;
    Update();
  }
}

void ChargingSystem::Update() {
  state_.LoadCurrent = LoadAt(time_);
  for (std::size_t i = 0; i < state_.Regulators.size(); ++i) {
    if (state_.Regulators[i].Present) UpdateEngine(i);
  }
  const ChargeDemand demand = Demand();
  UpdateBattery(demand, DriveAlternators(demand));
  for (std::size_t i = 0; i < state_.Regulators.size(); ++i) {
    if (state_.Regulators[i].Present) UpdateRegulatorReadings(i);
  }
  UpdateSharedReadings();
}

void ChargingSystem::UpdateEngine(std::size_t index) {
  const RegulatorSetup& setup = scenario_.Regulators[index];
  RegulatorStatus& regulator = state_.Regulators[index];
  const auto runningFor = setup.Engine.RunningFor(time_);
  regulator.Ignition = runningFor.has_value();
  // With ignition off the stage resets to WarmUp, so a restart goes through warm-up again.
  regulator.Stage = runningFor ? StageAfter(*runningFor) : ChargingStage::WarmUp;
  regulator.Faults = ScheduledFaults(setup, time_);
  // The 1-second lag also lets the engine coast down to 0 after ignition off.
  regulator.EngineRpm = Approach(regulator.EngineRpm, TargetRpm(setup, regulator, time_), 1.0);
}

bool ChargingSystem::Charging(std::size_t index) const {
  const RegulatorStatus& regulator = state_.Regulators[index];
  return regulator.Present && regulator.Ignition && regulator.Stage != ChargingStage::WarmUp;
}

// The regulator furthest from float sets what the battery is offered.
ChargingSystem::ChargeDemand ChargingSystem::Demand() const {
  ChargeDemand demand;
  for (std::size_t i = 0; i < state_.Regulators.size(); ++i) {
    if (!Charging(i)) continue;
    const bool bulk = state_.Regulators[i].Stage == ChargingStage::BulkAbsorb;
    const ChargeDemand own{.BatteryCurrent = bulk ? BulkAcceptance(state_.Battery.SocPercent) : kFloatCurrent,
                           .Voltage = bulk ? kBulkVoltage : kFloatVoltage};
    // The highest voltage wins, so a bulk regulator (14.35) overrides one in float (13.5). With
    // none charging, the default-constructed demand is returned.
    if (own.Voltage > demand.Voltage) demand = own;
  }
  return demand;
}

// The alternators share the load plus the battery's demand in proportion to what each can give now.
// Returns the share of the battery's demand they meet.
double ChargingSystem::DriveAlternators(const ChargeDemand& demand) {
  std::array<double, 2> capacity{};
  std::array<double, 2> fullOutput{};
  for (std::size_t i = 0; i < capacity.size(); ++i) {
    if (!Charging(i)) continue;
    const RegulatorStatus& regulator = state_.Regulators[i];
    // At 1300 rpm, RpmFactor is 700/1400 = 0.5, half the rating.
    fullOutput[i] = scenario_.Regulators[i].AlternatorRating * RpmFactor(regulator.EngineRpm);
    capacity[i] = fullOutput[i] * OutputLimit(regulator.Faults, state_.Reduction);
  }
  const double available = capacity[0] + capacity[1];
  const double delivered = std::min(available, state_.LoadCurrent + demand.BatteryCurrent);
  for (std::size_t i = 0; i < capacity.size(); ++i) {
    // Worked: capacities 60 and 20 with 40 delivered give shares of 30 and 10.
    const double current = available > 0 ? delivered * capacity[i] / available : 0;
    // Field is measured against full output, not the limited capacity, so a fault limit shows up
    // as a lower field.
    const double field = fullOutput[i] > 0 ? 100 * current / fullOutput[i] : 0;
    RegulatorStatus& regulator = state_.Regulators[i];
    regulator.AlternatorCurrent = Approach(regulator.AlternatorCurrent, current, 1.5);
    regulator.FieldPercent = Approach(regulator.FieldPercent, field, 1.5);
  }
  // The load is served first. Delivering 50 against a load of 14 and a demand of 72 meets
  // (50−14)/72 = 0.5. Falling short of the load clamps to 0.
  return demand.BatteryCurrent > 0
             ? std::clamp((delivered - state_.LoadCurrent) / demand.BatteryCurrent, 0.0, 1.0)
             : 0;
}

// A battery given all it accepts sits at the regulator's set point; given less, it stays below.
void ChargingSystem::UpdateBattery(const ChargeDemand& demand, double demandMet) {
  BatteryStatus& battery = state_.Battery;
  // Uses the lagged alternator currents, so the battery sees the change gradually. A negative
  // value means it is discharging.
  battery.Current =
      state_.Regulators[0].AlternatorCurrent + state_.Regulators[1].AlternatorCurrent - state_.LoadCurrent;
  // Charge counting: 140 for one hour into 400 Ah adds 35%.
  battery.SocPercent = std::clamp(
      battery.SocPercent + battery.Current * kStepSeconds / 3600 / kBatteryCapacityAh * 100, 0.0, 100.0);
  const double resting = RestingVoltage(battery.SocPercent);
  // When demandMet is 1, the voltage sits at the demand voltage. When it is 0, the voltage stays
  // at resting minus the discharge sag: 10 out through 0.004 drops 0.04 V.
  const double target =
      resting + std::min(battery.Current, 0.0) * kInternalResistance + (demand.Voltage - resting) * demandMet;
  battery.Voltage = Approach(battery.Voltage, target, 3);
  // Warms by 0.04 per ampere either way, with a slow 900-second lag.
  battery.Temperature =
      Approach(battery.Temperature, kBatteryRestTemperature + 0.04 * std::abs(battery.Current), 900);
}

void ChargingSystem::UpdateRegulatorReadings(std::size_t index) {
  RegulatorStatus& regulator = state_.Regulators[index];
  // Sensed at the alternator, a little above the battery while current flows through the cables.
  regulator.Voltage = state_.Battery.Voltage + 0.0005 * regulator.AlternatorCurrent;
  regulator.SocPercent = state_.Battery.SocPercent;
  // Ignition adds 25 to the alternator's target temperature and shortens its lag from 300 to 90
  // seconds.
  const double engineRoomHeat = regulator.Ignition ? 25 : 0;
  regulator.AlternatorTemperature =
      Approach(regulator.AlternatorTemperature,
               kAmbientTemperature + engineRoomHeat + 0.3 * regulator.AlternatorCurrent,
               regulator.Ignition ? 90 : 300);
  regulator.Temperature =
      Approach(regulator.Temperature, kAmbientTemperature + 5 + 0.12 * regulator.FieldPercent, 120);
}

void ChargingSystem::UpdateSharedReadings() {
  const auto& regulators = state_.Regulators;
  // The first present regulator that is not a slave acts as master.
  const auto master = std::ranges::find_if(regulators, [](const auto& r) { return r.Present && !r.Slave; });
  const bool hasSlave = std::ranges::any_of(regulators, [](const auto& r) { return r.Present && r.Slave; });
  // Slaves are limited to the master's field percent. Without a slave or a master, the limit is 0.
  state_.SlaveFieldLimitPercent = hasSlave && master != regulators.end() ? master->FieldPercent : 0;
  if (state_.Bms.Present) {
    // The BMS only mirrors the simulated battery's charge.
    state_.Bms.SocPercent = state_.Battery.SocPercent;
    state_.Bms.StatusBits = BmsStatusBits(state_.Battery);
  }
}

}  // namespace korva::sim
