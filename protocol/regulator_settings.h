#pragma once

#include <array>
#include <cstdint>

namespace korva {

// A regulator's configuration as it travels: 256 bytes, multi-byte numbers big-endian, a decimal
// quantity as a pair of bytes (whole units, then hundredths).
inline constexpr std::size_t kSettingsImageSize = 256;
using SettingsImage = std::array<std::uint8_t, kSettingsImageSize>;

inline constexpr std::size_t kChargingProfileCount = 6;

// The charging profiles in the order of the dialog's radio buttons.
enum ChargingProfileIndex : std::uint8_t {
  kLeadAcidProfile = 0,
  kAgmProfile = 1,
  kGelProfile = 2,
  kCarbonFoamProfile = 3,
  kCustomLiFePO4Profile = 4,
  kQuilLiFePO4Profile = 5,
};

struct ChargingProfileSettings {
  // Carried unchanged; the program does not show them.
  std::array<float, 4> ProfileValues{};
  std::uint16_t WarmUpDuration = 0;  // minutes
  float BulkVoltage = 0;             // volts, 12-volt basis
  std::uint16_t BulkDuration = 0;    // minutes
  float FloatVoltage = 0;            // volts, 12-volt basis

  bool operator==(const ChargingProfileSettings&) const = default;
};

// The unpacked settings image. The carried fields are bytes the program does not interpret but must
// give back exactly as it found them.
struct RegulatorSettings {
  std::array<std::uint8_t, 3> CarriedBytes1To3{};
  std::uint8_t SystemVoltage = 0;  // 12 or 24; anything else is not set
  std::uint8_t PulleyRatioNumerator = 0;
  std::uint8_t PulleyRatioDenominator = 0;
  std::uint8_t AlternatorPoles = 0;
  std::array<std::uint8_t, 4> CarriedBytes8To11{};
  std::uint8_t EngineLocation = 0;  // 1 Port, 2 Starboard, anything else is not set
  std::uint8_t ChargingProfile = 0;
  std::uint8_t BatteryTempSetPoint1 = 0;     // °C
  std::uint8_t BatteryTempSetPoint2 = 0;     // °C, the battery cut-off
  std::uint8_t AlternatorTempSetPoint1 = 0;  // °C
  std::uint8_t AlternatorTempSetPoint2 = 0;  // °C, the alternator cut-off
  std::uint16_t BatteryBankSize = 0;         // ampere-hours
  std::uint8_t CarriedByte20 = 0;
  float TachComp = 0;
  std::uint16_t CarriedWord23To24 = 0;
  std::uint16_t ShuntResistance = 0;  // a count of 0.00001 ohm
  std::array<ChargingProfileSettings, kChargingProfileCount> Profiles{};

  bool operator==(const RegulatorSettings&) const = default;
};

// Every field of the record from the image.
void UnpackSettingsImage(const SettingsImage& image, RegulatorSettings& settings);

// Rewrites bytes 1..26 and the six profile blocks from the record and sets bytes 27..35 to 0xFF;
// byte 0 and bytes 132..255 are left as they are.
void PackSettingsImage(const RegulatorSettings& settings, SettingsImage& image);

}  // namespace korva
