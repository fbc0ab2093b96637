/*
 * Turns a TelemetryRecord into name/value text rows for the console by visiting its fields with
 * RowWriter, which recurses into each RegulatorState under a dotted prefix. Values are formatted
 * by type, and numbers get a unit looked up by field name. A value becomes "invalid" when its
 * validity flag is false, or "not connected" when its regulator is disconnected.
 */
#include "relay/telemetry_view.h"

#include <array>
#include <cstdio>
#include <optional>
#include <string_view>
#include <type_traits>

#include "protocol/telemetry_fields.h"

namespace korva::relay {
namespace {

// Linear search by exact field name; a name not in the table gets no unit.
std::string_view Unit(std::string_view name) {
  struct NameUnit {
    std::string_view Name;
    std::string_view Unit;
  };
  static constexpr std::array kUnits{
      NameUnit{"Voltage", " V"},
      NameUnit{"BatteryVoltage", " V"},
      NameUnit{"AlternatorCurrent", " A"},
      NameUnit{"BatteryCurrent", " A"},
      NameUnit{"Temperature", " °C"},
      NameUnit{"AlternatorTemperature", " °C"},
      NameUnit{"BatteryTemperature", " °C"},
      NameUnit{"SOC", " %"},
      NameUnit{"BMSSOC", " %"},
      NameUnit{"MeasuredField", " %"},
      NameUnit{"SlaveField", " %"},
      NameUnit{"EngineRPM", " rpm"},
  };
  for (const NameUnit& entry : kUnits)
    if (entry.Name == name) return entry.Unit;
  return "";
}

// The flag that says whether a measured value holds a reading.
std::optional<bool> Validity(std::string_view name, const TelemetryRecord& t, const RegulatorState* r) {
  if (r && name == "AlternatorTemperature") return r->AlternatorTemperatureValid;
  if (r && name == "AlternatorCurrent") return r->AlternatorCurrentValid;
  if (r) return std::nullopt;
  if (name == "BatteryVoltage") return t.BatteryVoltageValid;
  if (name == "BatteryTemperature") return t.BatteryTemperatureValid;
  if (name == "BatteryCurrent") return t.BatteryCurrentValid;
  if (name == "BMSSOC" || name == "BMSStatus") return t.BMSValid;
  return std::nullopt;
}

template <typename Value>
std::string ValueText(std::string_view name, const Value& value) {
  if constexpr (std::is_same_v<Value, bool>) {
    return value ? "yes" : "no";
  } else if constexpr (std::is_same_v<Value, RegulatorModel>) {
    return RegulatorModelName(value);
  } else if constexpr (std::is_floating_point_v<Value>) {
    // Floats get two decimals and then the unit: 14.2 for Voltage gives "14.20 V". Integers are
    // printed whole.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", double{value});
    return text + std::string(Unit(name));
  } else {
    return std::to_string(value) + std::string(Unit(name));
  }
}

struct RowWriter {
  const TelemetryRecord& record;
  std::vector<TelemetryRow>& rows;
  const RegulatorState* regulator = nullptr;
  std::string prefix;

  template <typename Value>
  void operator()(const char* name, const Value& value) {
    if constexpr (std::is_same_v<Value, RegulatorState>) {
      // Nested fields are written with the regulator's name and a dot as prefix, and with that
      // regulator as context, e.g. "Regulator1.Voltage".
      VisitRegulatorFields(value, RowWriter{record, rows, &value, std::string(name) + "."});
    } else {
      // Only an explicit false flag marks a value invalid; a field without a flag never is. A
      // disconnected regulator shows "not connected" for every field except Connected, and this
      // takes precedence over "invalid".
      const bool unmeasured = Validity(name, record, regulator) == false;
      const bool absent = regulator && !regulator->Connected && std::string_view(name) != "Connected";
      rows.push_back({prefix + name, absent       ? "not connected"
                                     : unmeasured ? "invalid"
                                                  : ValueText(name, value)});
    }
  }
};

}  // namespace

std::vector<TelemetryRow> TelemetryRows(const TelemetryRecord& record) {
  std::vector<TelemetryRow> rows;
  VisitTelemetryFields(record, RowWriter{record, rows, nullptr, {}});
  return rows;
}

}  // namespace korva::relay
