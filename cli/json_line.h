#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "protocol/telemetry_record.h"

namespace korva {

// One JSON object on one line, its members in the order they were added.
class JsonLine {
 public:
  JsonLine& Add(std::string_view name, std::string_view text);
  JsonLine& Add(std::string_view name, const char* text) { return Add(name, std::string_view{text}); }
  JsonLine& Add(std::string_view name, bool flag);
  JsonLine& Add(std::string_view name, std::int32_t number);
  // Rounded to two decimals.
  JsonLine& Add(std::string_view name, double number);
  JsonLine& Add(std::string_view name, const std::vector<std::string>& texts);
  JsonLine& Add(std::string_view name, RegulatorModel model) { return Add(name, RegulatorModelName(model)); }
  JsonLine& Add(std::string_view name, const JsonLine& object);

  std::string Text() const { return "{" + members_ + "}"; }

 private:
  JsonLine& AddRaw(std::string_view name, std::string_view json);

  std::string members_;
};

std::string JsonString(std::string_view text);

// Adds every field of the record under its own name, the regulators as objects.
void AddTelemetryFields(const TelemetryRecord& record, JsonLine& json);

}  // namespace korva
