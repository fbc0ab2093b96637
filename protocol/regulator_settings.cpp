/*
 * Converts between the regulator's settings byte image and RegulatorSettings field by field. Words
 * are high byte first, and decimals are a whole-number byte followed by a hundredths byte; bytes
 * 1–26 hold the general settings and each charging profile takes 16 bytes from offset 36. Packing
 * also fills bytes 27–35 with 0xFF, while byte 0 is neither read nor written, so it keeps whatever
 * the image already held.
 */
#include "protocol/regulator_settings.h"

#include <cmath>

namespace korva {
namespace {

constexpr std::size_t kProfileBase = 36;
constexpr std::size_t kProfileSize = 16;
constexpr std::size_t kFillFirst = 27;
constexpr std::size_t kFillLast = 35;

std::uint16_t Word(const SettingsImage& image, std::size_t at) {
  // E.g. bytes 0x01, 0x2C read as 300.
  return static_cast<std::uint16_t>(image[at] * 256 + image[at + 1]);
}

void PutWord(SettingsImage& image, std::size_t at, std::uint16_t value) {
  image[at] = static_cast<std::uint8_t>(value >> 8);
  image[at + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

float Decimal(const SettingsImage& image, std::size_t at) {
  // E.g. bytes 14, 40 read as 14.4; the hundredths byte is taken as it is, so 14, 150 reads as
  // 15.5.
  return static_cast<float>(image[at]) + static_cast<float>(image[at + 1]) / 100.0F;
}

// The hundredths are taken to the nearest integer with ties to even (the default rounding mode), and
// each part is reduced to its low byte as the regulator expects.
void PutDecimal(SettingsImage& image, std::size_t at, float value) {
  // A float such as 14.4 lies just below, so the hundredths come out as 39.99…, which rounding
  // brings back to 40; a negative value keeps its sign in both parts, e.g. -0.5 gives 0 and -50,
  // stored as 0 and 206.
  const double whole = std::trunc(static_cast<double>(value));
  const double hundredths = std::nearbyint((static_cast<double>(value) - whole) * 100.0);
  image[at] = static_cast<std::uint8_t>(static_cast<long long>(whole) & 0xFF);
  image[at + 1] = static_cast<std::uint8_t>(static_cast<long long>(hundredths) & 0xFF);
}

void UnpackProfile(const SettingsImage& image, std::size_t base, ChargingProfileSettings& profile) {
  // ProfileValues take the two-byte slots from the profile's start; from offset 8 come the warm-up
  // word, bulk voltage, bulk duration word and float voltage.
  for (std::size_t k = 0; k < profile.ProfileValues.size(); ++k) {
    profile.ProfileValues[k] = Decimal(image, base + 2 * k);
  }
  profile.WarmUpDuration = Word(image, base + 8);
  profile.BulkVoltage = Decimal(image, base + 10);
  profile.BulkDuration = Word(image, base + 12);
  profile.FloatVoltage = Decimal(image, base + 14);
}

void PackProfile(const ChargingProfileSettings& profile, std::size_t base, SettingsImage& image) {
  for (std::size_t k = 0; k < profile.ProfileValues.size(); ++k) {
    PutDecimal(image, base + 2 * k, profile.ProfileValues[k]);
  }
  PutWord(image, base + 8, profile.WarmUpDuration);
  PutDecimal(image, base + 10, profile.BulkVoltage);
  PutWord(image, base + 12, profile.BulkDuration);
  PutDecimal(image, base + 14, profile.FloatVoltage);
}

}  // namespace

void UnpackSettingsImage(const SettingsImage& image, RegulatorSettings& settings) {
  // The carried bytes and word are copied unparsed, and PackSettingsImage writes them back to the
  // same offsets.
  for (std::size_t i = 0; i < 3; ++i) settings.CarriedBytes1To3[i] = image[1 + i];
  settings.SystemVoltage = image[4];
  settings.PulleyRatioNumerator = image[5];
  settings.PulleyRatioDenominator = image[6];
  settings.AlternatorPoles = image[7];
  for (std::size_t i = 0; i < 4; ++i) settings.CarriedBytes8To11[i] = image[8 + i];
  settings.EngineLocation = image[12];
  settings.ChargingProfile = image[13];
  settings.BatteryTempSetPoint1 = image[14];
  settings.BatteryTempSetPoint2 = image[15];
  settings.AlternatorTempSetPoint1 = image[16];
  settings.AlternatorTempSetPoint2 = image[17];
  settings.BatteryBankSize = Word(image, 18);
  settings.CarriedByte20 = image[20];
  settings.TachComp = Decimal(image, 21);
  settings.CarriedWord23To24 = Word(image, 23);
  settings.ShuntResistance = Word(image, 25);
  // Profile p starts at 36 + 16 × p; e.g. p = 2 starts at 68.
  for (std::size_t p = 0; p < kChargingProfileCount; ++p) {
    UnpackProfile(image, kProfileBase + kProfileSize * p, settings.Profiles[p]);
  }
}

void PackSettingsImage(const RegulatorSettings& settings, SettingsImage& image) {
  for (std::size_t i = 0; i < 3; ++i) image[1 + i] = settings.CarriedBytes1To3[i];
  image[4] = settings.SystemVoltage;
  image[5] = settings.PulleyRatioNumerator;
  image[6] = settings.PulleyRatioDenominator;
  image[7] = settings.AlternatorPoles;
  for (std::size_t i = 0; i < 4; ++i) image[8 + i] = settings.CarriedBytes8To11[i];
  image[12] = settings.EngineLocation;
  image[13] = settings.ChargingProfile;
  image[14] = settings.BatteryTempSetPoint1;
  image[15] = settings.BatteryTempSetPoint2;
  image[16] = settings.AlternatorTempSetPoint1;
  image[17] = settings.AlternatorTempSetPoint2;
  PutWord(image, 18, settings.BatteryBankSize);
  image[20] = settings.CarriedByte20;
  PutDecimal(image, 21, settings.TachComp);
  PutWord(image, 23, settings.CarriedWord23To24);
  PutWord(image, 25, settings.ShuntResistance);
  // Bytes 27–35 have no field in RegulatorSettings, so whatever they held, packing always writes
  // them as 0xFF.
  for (std::size_t i = kFillFirst; i <= kFillLast; ++i) image[i] = 0xFF;
  for (std::size_t p = 0; p < kChargingProfileCount; ++p) {
    PackProfile(settings.Profiles[p], kProfileBase + kProfileSize * p, image);
  }
}

}  // namespace korva
