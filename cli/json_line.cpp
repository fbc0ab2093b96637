/*
 * Builds JSON text one line at a time. JsonString quotes and escapes a text, and JsonLine appends
 * name-value members to one string that Text() wraps in braces. AddTelemetryFields walks a
 * telemetry record into a JsonLine and nests each regulator's state as its own object.
 */
#include "cli/json_line.h"

#include <QByteArray>
#include <QLocale>
#include <cmath>
#include <cstdio>

#include "protocol/telemetry_fields.h"

namespace korva {

std::string JsonString(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          json += escaped;
        } else {
          json += c;
        }
    }
  }
  return json + "\"";
}

// A comma goes before every member but the first, and the value is inserted verbatim, so callers
// must pass finished JSON.
JsonLine& JsonLine::AddRaw(std::string_view name, std::string_view json) {
  if (!members_.empty()) members_ += ",";
  members_ += JsonString(name);
  members_ += ":";
  members_ += json;
  return *this;
}

JsonLine& JsonLine::Add(std::string_view name, std::string_view text) {
  return AddRaw(name, JsonString(text));
}

JsonLine& JsonLine::Add(std::string_view name, bool flag) { return AddRaw(name, flag ? "true" : "false"); }

JsonLine& JsonLine::Add(std::string_view name, std::int32_t number) {
  return AddRaw(name, std::to_string(number));
}

JsonLine& JsonLine::Add(std::string_view name, double number) {
  // Adding 0.0 turns a rounded -0 into 0.
  const double rounded = std::round(number * 100.0) / 100.0 + 0.0;
  return AddRaw(name, QByteArray::number(rounded, 'g', QLocale::FloatingPointShortest).toStdString());
}

JsonLine& JsonLine::Add(std::string_view name, const std::vector<std::string>& texts) {
  std::string array = "[";
  for (const std::string& text : texts) {
    // Anything beyond the opening bracket means an element is already in, so a comma is due.
    if (array.size() > 1) array += ',';
    array += JsonString(text);
  }
  return AddRaw(name, array + "]");
}

JsonLine& JsonLine::Add(std::string_view name, const JsonLine& object) { return AddRaw(name, object.Text()); }

void AddTelemetryFields(const TelemetryRecord& record, JsonLine& json) {
  VisitTelemetryFields(record, [&json](const char* name, const auto& value) {
    // Each regulator's state becomes a nested object, and every other value goes to the Add
    // overload that matches its type.
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, RegulatorState>) {
      JsonLine regulator;
      VisitRegulatorFields(value,
                           [&regulator](const char* field, const auto& v) { regulator.Add(field, v); });
      json.Add(name, regulator);
    } else {
      json.Add(name, value);
    }
  });
}

}  // namespace korva
