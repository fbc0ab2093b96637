#pragma once

#include <cstdint>

namespace korva {

enum class RegulatorModel : std::uint8_t { KTR = 0, VSX = 1, ZENA = 2 };

struct RegulatorState {
  RegulatorModel Model = RegulatorModel::KTR;
  float Voltage = 0;
  float TachComp = 0;
  bool Connected = false;
  bool KTRMode = false;
  bool WarningFault = false;
  bool Ignition = false;
  bool CriticalFault = false;
  bool SettingsFault = false;
  bool SlaveMode = false;
  bool SettingsBusy = false;
  bool AuxStatus = false;
  bool RPMFault = false;
  std::int32_t MeasuredField = 0;
  std::int32_t ChargingStage = 0;
  std::int32_t EngineRPM = 0;
  std::int32_t Side = 0;
  std::int32_t SOC = 0;
  std::int32_t Temperature = 0;
  std::int32_t AlternatorCurrent = 0;
  std::int32_t AlternatorTemperature = 0;
  bool AlternatorTemperatureValid = false;
  bool AlternatorCurrentValid = false;

  bool operator==(const RegulatorState&) const = default;
};

// The program's single picture of the charging system, written only by the polls.
struct TelemetryRecord {
  RegulatorState Regulator1;
  RegulatorState Regulator2;
  bool FRSActive = false;
  std::int32_t FRSValue = 0;
  std::int32_t SlaveField = 0;
  float BatteryVoltage = 0;
  std::int32_t BatteryTemperature = 0;
  std::int32_t BatteryCurrent = 0;
  std::int32_t BMSSOC = 0;
  std::int32_t BMSStatus = 0;
  bool BatteryTemperatureValid = false;
  bool BatteryVoltageValid = false;
  bool BatteryCurrentValid = false;
  bool BMSValid = false;

  bool operator==(const TelemetryRecord&) const = default;
};

const char* RegulatorModelName(RegulatorModel model);

// What the alternators produce less what goes into the battery: the current the load draws. Wide
// arithmetic, so that no record can overflow the sum.
std::int64_t LoadCurrent(const TelemetryRecord& record);

// Marks nothing in the record as measured: both regulators absent and every sensor value invalid. The
// values themselves stay as they were.
void ClearValidity(TelemetryRecord& record);

}  // namespace korva
