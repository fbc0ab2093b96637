#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "sim/scenario.h"

namespace korva::sim {

enum class ChargingStage : std::uint8_t { WarmUp = 0, BulkAbsorb = 1, Float = 2 };

struct RegulatorFaults {
  bool Warning = false;   // output held to half
  bool Critical = false;  // output held to a tenth
  bool Settings = false;  // output off
  bool LowRpm = false;

  bool operator==(const RegulatorFaults&) const = default;
};

struct RegulatorStatus {
  bool Present = false;
  RegulatorType Type = RegulatorType::KTR;
  EngineSide Side = EngineSide::NotSet;
  bool Slave = false;
  bool Ignition = false;
  ChargingStage Stage = ChargingStage::WarmUp;
  RegulatorFaults Faults{};
  double Voltage = 0;
  double Temperature = 0;
  double FieldPercent = 0;
  double EngineRpm = 0;
  double TachComp = 0;
  double SocPercent = 0;
  double AlternatorCurrent = 0;
  double AlternatorTemperature = 0;
  bool AlternatorCurrentMeasured = false;
  bool AlternatorTemperatureMeasured = false;
};

struct BatteryStatus {
  double Voltage = 0;
  double Current = 0;  // positive while the battery charges
  double Temperature = 0;
  double SocPercent = 0;
  bool VoltageMeasured = false;
  bool CurrentMeasured = false;
  bool TemperatureMeasured = false;
};

// Bits of the status byte of the battery's management system.
inline constexpr std::uint8_t kBmsChargeAllowed = 0x01;
inline constexpr std::uint8_t kBmsDischargeAllowed = 0x02;
inline constexpr std::uint8_t kBmsBalancing = 0x04;
inline constexpr std::uint8_t kBmsCharging = 0x08;

struct BatteryManagementStatus {
  bool Present = false;
  double SocPercent = 0;
  std::uint8_t StatusBits = 0;
};

struct FieldReduction {
  bool Active = false;
  int Percent = 0;
};

struct ChargingState {
  std::array<RegulatorStatus, 2> Regulators;
  BatteryStatus Battery;
  BatteryManagementStatus Bms;
  FieldReduction Reduction;
  // The master hands its own field to the slave as the slave's output limit.
  double SlaveFieldLimitPercent = 0;
  double LoadCurrent = 0;
  // The model charges on a 12-volt basis; on a 24-volt installation the sensors read twice its voltages.
  double VoltageBasis = 1;
};

inline constexpr std::chrono::milliseconds kModelStep{100};
inline constexpr std::chrono::milliseconds kWarmUpTime{20'000};
inline constexpr std::chrono::milliseconds kBulkTime{120'000};
inline constexpr std::chrono::milliseconds kFaultCycleStep{5'000};

// Engines, alternators, regulators, battery and load of one scenario, on model time that starts at 0.
class ChargingSystem {
 public:
  explicit ChargingSystem(const Scenario& scenario);

  // Moves on in whole steps, so the state at a given time does not depend on how often it is asked for.
  void AdvanceTo(std::chrono::milliseconds time);

  std::chrono::milliseconds Time() const { return time_; }
  const ChargingState& State() const { return state_; }
  const Scenario& Setup() const { return scenario_; }

 private:
  struct ChargeDemand {
    double BatteryCurrent = 0;
    double Voltage = 0;
  };

  void Update();
  void UpdateEngine(std::size_t index);
  ChargeDemand Demand() const;
  bool Charging(std::size_t index) const;
  double DriveAlternators(const ChargeDemand& demand);
  void UpdateBattery(const ChargeDemand& demand, double demandMet);
  void UpdateRegulatorReadings(std::size_t index);
  void UpdateSharedReadings();

  Scenario scenario_;
  std::chrono::milliseconds time_{0};
  ChargingState state_;
};

}  // namespace korva::sim
