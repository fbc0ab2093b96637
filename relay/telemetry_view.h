#pragma once

#include <string>
#include <vector>

#include "protocol/telemetry_record.h"

namespace korva::relay {

struct TelemetryRow {
  std::string Name;   // "Regulator1.Voltage", "BatteryCurrent", ...
  std::string Value;  // with its unit; "yes"/"no" for flags; "invalid" or "not connected" when unmeasured
};

// Every field of the record as the console shows it, in the record's order.
std::vector<TelemetryRow> TelemetryRows(const TelemetryRecord& record);

}  // namespace korva::relay
