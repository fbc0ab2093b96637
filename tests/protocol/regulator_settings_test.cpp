#include "protocol/regulator_settings.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

// A 24-volt AGM installation on the Port engine, written byte by byte as the regulator holds it.
SettingsImage HandWrittenImage() {
  // Every byte marked with its offset, kept below 100 so that each decimal pair is one as written.
  SettingsImage image{};
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i % 100);
  const std::pair<std::size_t, std::uint8_t> bytes[] = {
      {4, 24},    {5, 3},     {6, 2},   {7, 12},    // 24 V, pulley 3/2, 12 poles
      {12, 1},    {13, 1},                          // Port, AGM
      {14, 40},   {15, 45},   {16, 95}, {17, 100},  // set points
      {18, 0x01}, {19, 0x90},                       // 400 Ah
      {21, 9},    {22, 100},                        // tachometer compensation 9 + 100/100
      {23, 0xAB}, {24, 0xCD},                       // carried word
      {25, 0x00}, {26, 0x32},                       // 50 × 0.00001 ohm
      {52, 1},    {53, 25},   {54, 0},  {55, 0},   {56, 0},    {57, 0},    {58, 0},  {59, 0},
      {60, 0},    {61, 3},    {62, 14}, {63, 40},  {64, 0x01}, {65, 0x2C}, {66, 13}, {67, 50},
  };
  for (const auto& [at, value] : bytes) image[at] = value;
  return image;
}

TEST(RegulatorSettingsTest, UnpacksEveryFieldFromItsBytes) {
  RegulatorSettings settings;
  UnpackSettingsImage(HandWrittenImage(), settings);
  EXPECT_EQ(settings.CarriedBytes1To3, (std::array<std::uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(settings.SystemVoltage, 24);
  EXPECT_EQ(settings.PulleyRatioNumerator, 3);
  EXPECT_EQ(settings.PulleyRatioDenominator, 2);
  EXPECT_EQ(settings.AlternatorPoles, 12);
  EXPECT_EQ(settings.CarriedBytes8To11, (std::array<std::uint8_t, 4>{8, 9, 10, 11}));
  EXPECT_EQ(settings.EngineLocation, 1);
  EXPECT_EQ(settings.ChargingProfile, kAgmProfile);
  EXPECT_EQ(settings.BatteryTempSetPoint1, 40);
  EXPECT_EQ(settings.BatteryTempSetPoint2, 45);
  EXPECT_EQ(settings.AlternatorTempSetPoint1, 95);
  EXPECT_EQ(settings.AlternatorTempSetPoint2, 100);
  EXPECT_EQ(settings.BatteryBankSize, 400);
  EXPECT_EQ(settings.CarriedByte20, 20);
  EXPECT_FLOAT_EQ(settings.TachComp, 10.0f);
  EXPECT_EQ(settings.CarriedWord23To24, 0xABCD);
  EXPECT_EQ(settings.ShuntResistance, 50);
  const ChargingProfileSettings& agm = settings.Profiles[kAgmProfile];
  EXPECT_FLOAT_EQ(agm.ProfileValues[0], 1.25f);
  EXPECT_EQ(agm.WarmUpDuration, 3);
  EXPECT_FLOAT_EQ(agm.BulkVoltage, 14.4f);
  EXPECT_EQ(agm.BulkDuration, 300);
  EXPECT_FLOAT_EQ(agm.FloatVoltage, 13.5f);
  // Profile 0 sits at bytes 36..51, which hold their own offsets here.
  EXPECT_FLOAT_EQ(settings.Profiles[kLeadAcidProfile].BulkVoltage, 46 + 47 / 100.0f);
}

TEST(RegulatorSettingsTest, PackingGivesBackTheImageItUnpacked) {
  const SettingsImage original = HandWrittenImage();
  RegulatorSettings settings;
  UnpackSettingsImage(original, settings);
  SettingsImage packed = original;
  PackSettingsImage(settings, packed);
  for (std::size_t i = 0; i < kSettingsImageSize; ++i) {
    if (i >= 27 && i <= 35) {
      EXPECT_EQ(packed[i], 0xFF) << "byte " << i;
    } else if (i == 21 || i == 22) {
      continue;  // (9, 100) is 10.00, which packs as (10, 0)
    } else {
      EXPECT_EQ(packed[i], original[i]) << "byte " << i;
    }
  }
  EXPECT_EQ(packed[21], 10);
  EXPECT_EQ(packed[22], 0);
}

TEST(RegulatorSettingsTest, PackingLeavesTheUninterpretedBytesAlone) {
  SettingsImage image;
  image.fill(0x5A);
  PackSettingsImage(RegulatorSettings{}, image);
  EXPECT_EQ(image[0], 0x5A);
  for (std::size_t i = 132; i < kSettingsImageSize; ++i) EXPECT_EQ(image[i], 0x5A) << "byte " << i;
  for (std::size_t i = 27; i <= 35; ++i) EXPECT_EQ(image[i], 0xFF) << "byte " << i;
  for (std::size_t i = 36; i < 132; ++i) EXPECT_EQ(image[i], 0) << "byte " << i;
}

struct DecimalCase {
  float Value;
  std::uint8_t Whole;
  std::uint8_t Hundredths;
};

// A decimal quantity travels as whole units and hundredths, the hundredths taken to the nearest with
// ties to even, each kept to its low byte.
TEST(RegulatorSettingsTest, DecimalsPackAsWholeUnitsAndHundredths) {
  const DecimalCase cases[] = {
      {14.4f, 14, 40}, {9.996f, 9, 100}, {12.125f, 12, 12}, {12.375f, 12, 38},
      {0.1f, 0, 10},   {13.5f, 13, 50},  {300.5f, 44, 50},  {0.0f, 0, 0},
  };
  for (const DecimalCase& c : cases) {
    RegulatorSettings settings;
    settings.TachComp = c.Value;
    settings.Profiles[kGelProfile].BulkVoltage = c.Value;
    SettingsImage image{};
    PackSettingsImage(settings, image);
    EXPECT_EQ(image[21], c.Whole) << c.Value;
    EXPECT_EQ(image[22], c.Hundredths) << c.Value;
    EXPECT_EQ(image[36 + 16 * 2 + 10], c.Whole) << c.Value;
    EXPECT_EQ(image[36 + 16 * 2 + 11], c.Hundredths) << c.Value;
  }
}

// Every voltage the dialog can store, to the hundredth, survives a trip through the image.
TEST(RegulatorSettingsTest, DialogVoltagesSurviveTheRoundTrip) {
  for (int hundredths = 1200; hundredths <= 1500; ++hundredths) {
    RegulatorSettings settings;
    for (ChargingProfileSettings& profile : settings.Profiles) {
      profile.BulkVoltage = static_cast<float>(hundredths / 100.0);
      profile.FloatVoltage = static_cast<float>((hundredths - 100) / 100.0);
    }
    SettingsImage image{};
    PackSettingsImage(settings, image);
    RegulatorSettings back;
    UnpackSettingsImage(image, back);
    ASSERT_EQ(back.Profiles, settings.Profiles) << hundredths;
  }
}

}  // namespace
}  // namespace korva
