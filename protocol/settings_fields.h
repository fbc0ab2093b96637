#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "protocol/regulator_settings.h"

namespace korva {

// One field of the settings record under the name the tools show it by ("BulkVoltage" of profile 5 is
// "Profiles[5].BulkVoltage"), with its value as text: decimal quantities with two decimals, the rest as
// whole numbers.
struct SettingsField {
  std::string Name;
  std::string Value;

  bool operator==(const SettingsField&) const = default;
};

// Every field of the record, in the record's order.
std::vector<SettingsField> SettingsFields(const RegulatorSettings& settings);

// Sets the named field from its text; false, with the record unchanged, for an unknown name or a value
// that does not fit the field (whole numbers in range for counts, at most two decimals for quantities).
bool SetSettingsField(RegulatorSettings& settings, std::string_view name, std::string_view value);

struct SettingsChange {
  std::string Name;
  std::string Before;
  std::string After;

  bool operator==(const SettingsChange&) const = default;
};

// What writing `after` over `before` would change: every field of the record that differs and, as
// "Image[i]", every byte outside the record's fields that differs.
std::vector<SettingsChange> SettingsChanges(const SettingsImage& before, const SettingsImage& after);

}  // namespace korva
