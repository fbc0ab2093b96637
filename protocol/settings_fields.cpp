/*
 * Turns the settings record into named text fields and back, and describes what writing one
 * settings image over another would change. One template walks every field by reference under its
 * display name, so SettingsFields formats each value as text and SetSettingsField parses text into
 * the field of the same name, with both sharing one naming and one order. SettingsChanges unpacks
 * both images and compares their field texts. It then repacks the new record into a copy of the
 * new image to find the bytes the record cannot reproduce, and reports those, along with any
 * changed byte outside the record, as raw Image[i] entries.
 */
#include "protocol/settings_fields.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace korva {
namespace {

constexpr std::size_t kProfilesStart = 36;
// 36 + 16 × 6 = 132, so the six 16-byte profile blocks occupy bytes 36..131.
constexpr std::size_t kProfileEnd = kProfilesStart + 16 * kChargingProfileCount;
// Bytes 1..26 hold the record's fields before the profiles; 0 and 27..35 are not part of it.
constexpr std::size_t kFieldsStart = 1;
constexpr std::size_t kFieldsEnd = 27;

// Rounds to the nearest hundredth in double, then prints exactly two decimals: 14.4f gives
// "14.40".
std::string DecimalText(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, std::round(double{value} * 100.0) / 100.0,
                                    std::chars_format::fixed, 2);
  return {text, result.ptr};
}

// Every field under its name, as a reference, so listing and setting walk the same names.
template <typename Settings, typename Visitor>
void VisitSettingsFields(Settings& s, Visitor&& visit) {
  // Expands an array member into one visit per element, named "name[i]", such as
  // "CarriedBytes1To3[0]".
  const auto array = [&visit](const std::string& name, auto& values) {
    for (std::size_t i = 0; i < values.size(); ++i) visit(name + "[" + std::to_string(i) + "]", values[i]);
  };
  array("CarriedBytes1To3", s.CarriedBytes1To3);
  visit("SystemVoltage", s.SystemVoltage);
  visit("PulleyRatioNumerator", s.PulleyRatioNumerator);
  visit("PulleyRatioDenominator", s.PulleyRatioDenominator);
  visit("AlternatorPoles", s.AlternatorPoles);
  array("CarriedBytes8To11", s.CarriedBytes8To11);
  visit("EngineLocation", s.EngineLocation);
  visit("ChargingProfile", s.ChargingProfile);
  visit("BatteryTempSetPoint1", s.BatteryTempSetPoint1);
  visit("BatteryTempSetPoint2", s.BatteryTempSetPoint2);
  visit("AlternatorTempSetPoint1", s.AlternatorTempSetPoint1);
  visit("AlternatorTempSetPoint2", s.AlternatorTempSetPoint2);
  visit("BatteryBankSize", s.BatteryBankSize);
  visit("CarriedByte20", s.CarriedByte20);
  visit("TachComp", s.TachComp);
  visit("CarriedWord23To24", s.CarriedWord23To24);
  visit("ShuntResistance", s.ShuntResistance);
  for (std::size_t p = 0; p < s.Profiles.size(); ++p) {
    auto& profile = s.Profiles[p];
    const std::string prefix = "Profiles[" + std::to_string(p) + "].";
    array(prefix + "ProfileValues", profile.ProfileValues);
    visit(prefix + "WarmUpDuration", profile.WarmUpDuration);
    visit(prefix + "BulkVoltage", profile.BulkVoltage);
    visit(prefix + "BulkDuration", profile.BulkDuration);
    visit(prefix + "FloatVoltage", profile.FloatVoltage);
  }
}

template <typename Value>
std::string ValueText(Value value) {
  if constexpr (std::is_floating_point_v<Value>) {
    return DecimalText(value);
  } else {
    return std::to_string(value);
  }
}

// A decimal quantity travels as whole units and hundredths, each a byte.
bool ParseDecimal(std::string_view text, float& value) {
  double parsed = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size()) return false;
  // Accepts only values in 0..255.99 with at most two decimals: "12.345" gives 1234.5 against 1235
  // and fails, while "14.4" gives 1440 and stores 14.4.
  const double hundredths = std::round(parsed * 100.0);
  // Written so that "nan" fails the range too.
  if (std::fabs(parsed * 100.0 - hundredths) > 1e-6 || !(parsed >= 0 && parsed < 256)) return false;
  // "-0" is zero, and shows and travels as zero.
  value = static_cast<float>(std::fabs(hundredths) / 100.0);
  return true;
}

template <typename Whole>
bool ParseWhole(std::string_view text, Whole& value) {
  long long parsed = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (text.empty() || result.ec != std::errc{} || result.ptr != text.data() + text.size()) return false;
  // from_chars takes a leading "-" but not "+", and negatives fail here; "300" fails for a
  // one-byte field but fits a two-byte one.
  if (parsed < 0 || parsed > std::numeric_limits<Whole>::max()) return false;
  value = static_cast<Whole>(parsed);
  return true;
}

// True for bytes 1..26 and 36..131, the bytes PackSettingsImage rewrites from the record.
bool InsideRecord(std::size_t index) {
  return (index >= kFieldsStart && index < kFieldsEnd) || (index >= kProfilesStart && index < kProfileEnd);
}

}  // namespace

std::vector<SettingsField> SettingsFields(const RegulatorSettings& settings) {
  std::vector<SettingsField> fields;
  // Listing walks a const record, so each value arrives as a copy and is formatted according to
  // its type.
  VisitSettingsFields(settings, [&fields](std::string name, auto value) {
    fields.push_back({std::move(name), ValueText(value)});
  });
  return fields;
}

bool SetSettingsField(RegulatorSettings& settings, std::string_view name, std::string_view value) {
  bool set = false;
  VisitSettingsFields(settings, [&](const std::string& fieldName, auto& field) {
    // Acts only on the first match, although the walk still runs over every field. ParseDecimal
    // and ParseWhole write only on success, so a rejected value leaves the record as it was.
    if (set || fieldName != name) return;
    if constexpr (std::is_floating_point_v<std::remove_reference_t<decltype(field)>>) {
      set = ParseDecimal(value, field);
    } else {
      set = ParseWhole(value, field);
    }
  });
  return set;
}

std::vector<SettingsChange> SettingsChanges(const SettingsImage& before, const SettingsImage& after) {
  RegulatorSettings old;
  RegulatorSettings next;
  UnpackSettingsImage(before, old);
  UnpackSettingsImage(after, next);
  const std::vector<SettingsField> oldFields = SettingsFields(old);
  const std::vector<SettingsField> newFields = SettingsFields(next);
  std::vector<SettingsChange> changes;
  // Both lists come from the same walk, so index i names the same field in each.
  for (std::size_t i = 0; i < oldFields.size(); ++i) {
    if (oldFields[i].Value != newFields[i].Value)
      changes.push_back({oldFields[i].Name, oldFields[i].Value, newFields[i].Value});
  }
  // A byte the record cannot express (hundredths above 99, say) shows as itself.
  SettingsImage canonical = after;
  // Repacking the decoded record over a copy of after reproduces every byte the record explains; a
  // record byte that comes out different cannot be shown through its field.
  PackSettingsImage(next, canonical);
  for (std::size_t i = 0; i < kSettingsImageSize; ++i) {
    // A byte is reported raw when it lies outside the record or fails the round trip, and only if
    // it changed; a changed record byte that survives the round trip is already covered by its
    // field entry.
    const bool unexplained = !InsideRecord(i) || canonical[i] != after[i];
    if (unexplained && before[i] != after[i])
      changes.push_back(
          {"Image[" + std::to_string(i) + "]", std::to_string(before[i]), std::to_string(after[i])});
  }
  return changes;
}

}  // namespace korva
