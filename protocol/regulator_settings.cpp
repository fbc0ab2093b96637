#include "protocol/regulator_settings.h"

#include <cmath>

namespace korva {
namespace {

constexpr std::size_t kProfilesStart = 36;
constexpr std::size_t kProfileSize = 16;
constexpr std::size_t kFillStart = 27;
constexpr std::size_t kFillEnd = 35;
constexpr std::uint8_t kFill = 0xFF;

std::size_t ProfileStart(std::size_t profile) { return kProfilesStart + kProfileSize * profile; }

std::uint16_t Word(const SettingsImage& image, std::size_t at) {
  return static_cast<std::uint16_t>(image[at] << 8 | image[at + 1]);
}

float Decimal(const SettingsImage& image, std::size_t at) {
  return static_cast<float>(image[at] + image[at + 1] / 100.0);
}

void PutWord(std::uint16_t value, SettingsImage& image, std::size_t at) {
  image[at] = static_cast<std::uint8_t>(value >> 8);
  image[at + 1] = static_cast<std::uint8_t>(value);
}

// Whole units, then the hundredths to the nearest with ties to even; each kept to its low byte, as the
// regulator reads them.
void PutDecimal(float value, SettingsImage& image, std::size_t at) {
  const double whole = std::trunc(double{value});
  const double hundredths = std::nearbyint((double{value} - whole) * 100.0);
  image[at] = static_cast<std::uint8_t>(static_cast<std::int64_t>(whole));
  image[at + 1] = static_cast<std::uint8_t>(static_cast<std::int64_t>(hundredths));
}

void UnpackProfile(const SettingsImage& image, std::size_t at, ChargingProfileSettings& profile) {
  for (std::size_t k = 0; k < profile.ProfileValues.size(); ++k)
    profile.ProfileValues[k] = Decimal(image, at + 2 * k);
  profile.WarmUpDuration = Word(image, at + 8);
  profile.BulkVoltage = Decimal(image, at + 10);
  profile.BulkDuration = Word(image, at + 12);
  profile.FloatVoltage = Decimal(image, at + 14);
}

void PackProfile(const ChargingProfileSettings& profile, SettingsImage& image, std::size_t at) {
  for (std::size_t k = 0; k < profile.ProfileValues.size(); ++k)
    PutDecimal(profile.ProfileValues[k], image, at + 2 * k);
  PutWord(profile.WarmUpDuration, image, at + 8);
  PutDecimal(profile.BulkVoltage, image, at + 10);
  PutWord(profile.BulkDuration, image, at + 12);
  PutDecimal(profile.FloatVoltage, image, at + 14);
}

// Bytes 1..17, one to one with the record's byte fields.
template <typename Image, typename Settings>
void EachByteField(Image& image, Settings& s, auto&& copy) {
  for (std::size_t i = 0; i < 3; ++i) copy(image[1 + i], s.CarriedBytes1To3[i]);
  copy(image[4], s.SystemVoltage);
  copy(image[5], s.PulleyRatioNumerator);
  copy(image[6], s.PulleyRatioDenominator);
  copy(image[7], s.AlternatorPoles);
  for (std::size_t i = 0; i < 4; ++i) copy(image[8 + i], s.CarriedBytes8To11[i]);
  copy(image[12], s.EngineLocation);
  copy(image[13], s.ChargingProfile);
  copy(image[14], s.BatteryTempSetPoint1);
  copy(image[15], s.BatteryTempSetPoint2);
  copy(image[16], s.AlternatorTempSetPoint1);
  copy(image[17], s.AlternatorTempSetPoint2);
  copy(image[20], s.CarriedByte20);
}

}  // namespace

void UnpackSettingsImage(const SettingsImage& image, RegulatorSettings& settings) {
  EachByteField(image, settings, [](std::uint8_t from, std::uint8_t& to) { to = from; });
  settings.BatteryBankSize = Word(image, 18);
  settings.TachComp = Decimal(image, 21);
  settings.CarriedWord23To24 = Word(image, 23);
  settings.ShuntResistance = Word(image, 25);
  for (std::size_t p = 0; p < kChargingProfileCount; ++p)
    UnpackProfile(image, ProfileStart(p), settings.Profiles[p]);
}

void PackSettingsImage(const RegulatorSettings& settings, SettingsImage& image) {
  EachByteField(image, settings, [](std::uint8_t& to, std::uint8_t from) { to = from; });
  PutWord(settings.BatteryBankSize, image, 18);
  PutDecimal(settings.TachComp, image, 21);
  PutWord(settings.CarriedWord23To24, image, 23);
  PutWord(settings.ShuntResistance, image, 25);
  for (std::size_t i = kFillStart; i <= kFillEnd; ++i) image[i] = kFill;
  for (std::size_t p = 0; p < kChargingProfileCount; ++p)
    PackProfile(settings.Profiles[p], image, ProfileStart(p));
}

}  // namespace korva
