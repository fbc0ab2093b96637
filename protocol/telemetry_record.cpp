/*
 * Small helpers over the telemetry record: a model's display name, the load current derived from
 * the alternator and battery currents, and clearing every presence and validity flag.
 */
#include "protocol/telemetry_record.h"

#include <initializer_list>

namespace korva {

const char* RegulatorModelName(RegulatorModel model) {
  switch (model) {
    case RegulatorModel::KTR:
      return "KTR";
    case RegulatorModel::VSX:
      return "VSX";
    case RegulatorModel::ZENA:
      return "ZENA";
  }
  // Reached only for a code outside the three named models, which is also shown as "KTR".
  return "KTR";
}

// For example, alternators giving 40 and 10 with 35 going into the battery leave 15 for the load.
std::int64_t LoadCurrent(const TelemetryRecord& record) {
  return std::int64_t{record.Regulator1.AlternatorCurrent} + record.Regulator2.AlternatorCurrent -
         record.BatteryCurrent;
}

void ClearValidity(TelemetryRecord& record) {
  for (RegulatorState* regulator : {&record.Regulator1, &record.Regulator2}) {
    regulator->Connected = false;
    regulator->AlternatorCurrentValid = false;
    regulator->AlternatorTemperatureValid = false;
  }
  record.BatteryTemperatureValid = false;
  record.BatteryVoltageValid = false;
  record.BatteryCurrentValid = false;
  record.BMSValid = false;
}

}  // namespace korva
