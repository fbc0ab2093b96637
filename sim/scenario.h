#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva::sim {

enum class LinkoraModel : std::uint8_t { Legacy, Varu };

enum class RegulatorType : std::uint8_t { KTR, VSX, ZENA };

enum class EngineSide : std::uint8_t { NotSet = 0, Port = 1, Starboard = 2 };

// An engine that runs for a while, rests, and runs again, for as long as the simulation lasts.
struct EngineSchedule {
  std::chrono::milliseconds FirstStart{0};
  std::chrono::milliseconds RunTime{0};
  std::chrono::milliseconds RestTime{0};

  // Time since the engine last started, or nothing while it stands still.
  std::optional<std::chrono::milliseconds> RunningFor(std::chrono::milliseconds time) const;
};

struct RegulatorSetup {
  bool Present = false;
  RegulatorType Type = RegulatorType::KTR;
  EngineSide Side = EngineSide::NotSet;
  bool Slave = false;
  double TachComp = 1.0;
  double CruisingRpm = 0;
  double AlternatorRating = 0;
  bool AlternatorTemperatureSensor = false;
  bool AlternatorCurrentSensor = false;
  EngineSchedule Engine{};
  // The battery installation the regulator was set up for: system voltage, charging profile index
  // (1 AGM, 5 LiFePO4 QUIL, ...) and bank size. The charging model itself is a 12-volt one.
  std::uint8_t SystemVoltage = 12;
  std::uint8_t ChargingProfile = 1;
  int BatteryBankAh = 400;
  // Demonstrates the fault annunciation: the regulator steps through every fault, a few seconds each,
  // starting this many steps into the cycle.
  std::optional<int> FaultCycleOffset{};
};

struct Scenario {
  std::string_view Name;
  LinkoraModel Device = LinkoraModel::Varu;
  std::array<RegulatorSetup, 2> Regulators{};
  bool BatteryManagement = false;
  // Percent taken off the field while the field reduction switch is on; 0 leaves the switch off.
  int FieldReductionPercent = 0;
};

inline constexpr std::string_view kDefaultScenarioName = "twin";

std::optional<Scenario> ScenarioFromName(std::string_view name);
std::vector<std::string_view> ScenarioNames();
// The names in one line, for help texts: "twin, single-vsx, ...".
std::string JoinedScenarioNames(std::string_view separator);

}  // namespace korva::sim
