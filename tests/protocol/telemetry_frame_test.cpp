/*
 * Checks DecodeTelemetryFrame, which fills a TelemetryRecord from a fixed-size byte frame. The
 * frame covers two regulators, the battery sensors, the field reduction state and per-field
 * validity bits. Decode starts from a copy of a given record, so tests see both what the frame
 * overwrites and what it keeps, such as a model the frame leaves unchanged. The tests cover a
 * worked example, an all-zero frame, a parameterised table of two-byte fields, the regulator #2
 * flags and DecodePair.
 */
#include "protocol/telemetry_frame.h"

#include <gtest/gtest.h>

#include <array>

namespace korva {
namespace {

using Frame = std::array<std::uint8_t, kTelemetryFrameSize>;

// The record is taken by value so a test can seed it and still get the decoded copy back.
TelemetryRecord Decode(const Frame& frame, TelemetryRecord record = {}) {
  DecodeTelemetryFrame(frame, record);
  return record;
}

// A VSX on regulator #1 charging in bulk/absorb with a discharging battery, regulator #2 absent.
Frame ExampleFrame() {
  // Worked values: bytes 3-4 (12, 80) are 12.80 V, and byte 5 (75) less 50 is 25. Bytes 8-9 (0x80,
  // 0x19) are -25, with the top bit as sign. Bytes 10-11 (14, 40) give 14.40, bytes 12 and 13 (90
  // and 110) give 40 and 60, and bytes 19-20 (0x0640) give 1600 RPM.
  Frame f{0x01, 0x00, 0x00, 0x0C, 0x50, 0x4B, 0x00, 0x00, 0x80, 0x19, 0x0E, 0x28,
          0x5A, 0x6E, 0x40, 0x78, 0x05, 0x37, 0x50, 0x06, 0x40, 0x01, 0x00};
  // Byte 38 (0x21) makes #1 a VSX and #2 a KTR. The set bits of byte 37 leave regulator #2's
  // alternator readings invalid.
  f[36] = 0x00;
  f[37] = 0x13;
  f[38] = 0x21;
  f[39] = 0x00;
  return f;
}

TEST(TelemetryFrameTest, DecodesTheWorkedExample) {
  const TelemetryRecord t = Decode(ExampleFrame());
  const RegulatorState& r1 = t.Regulator1;
  EXPECT_TRUE(r1.Connected);
  EXPECT_EQ(r1.Model, RegulatorModel::VSX);
  EXPECT_FLOAT_EQ(r1.Voltage, 14.40f);
  EXPECT_EQ(r1.Temperature, 40);
  EXPECT_EQ(r1.AlternatorTemperature, 60);
  EXPECT_EQ(r1.AlternatorCurrent, 120);
  EXPECT_TRUE(r1.AlternatorTemperatureValid);
  EXPECT_TRUE(r1.AlternatorCurrentValid);
  EXPECT_EQ(r1.Side, 1);
  EXPECT_EQ(r1.ChargingStage, 1);
  EXPECT_TRUE(r1.Ignition);
  EXPECT_FALSE(r1.WarningFault || r1.CriticalFault || r1.SettingsFault || r1.KTRMode || r1.SlaveMode);
  EXPECT_EQ(r1.MeasuredField, 55);
  EXPECT_EQ(r1.SOC, 80);
  EXPECT_FALSE(r1.RPMFault);
  EXPECT_EQ(r1.EngineRPM, 1600);
  EXPECT_FLOAT_EQ(r1.TachComp, 1.00f);

  EXPECT_FLOAT_EQ(t.BatteryVoltage, 12.80f);
  EXPECT_EQ(t.BatteryTemperature, 25);
  EXPECT_EQ(t.BatteryCurrent, -25);
  EXPECT_TRUE(t.BatteryVoltageValid && t.BatteryTemperatureValid && t.BatteryCurrentValid);
  EXPECT_FALSE(t.BMSValid);

  const RegulatorState& r2 = t.Regulator2;
  EXPECT_FALSE(r2.Connected);
  EXPECT_EQ(r2.Model, RegulatorModel::KTR);
  // Regulator #2's bytes are zero, so its temperatures read -50, the same offset of 50 the
  // hottest-temperature case shows.
  EXPECT_EQ(r2.Temperature, -50);
  EXPECT_EQ(r2.AlternatorTemperature, -50);
  EXPECT_FALSE(r2.AlternatorTemperatureValid);
  EXPECT_FALSE(r2.AlternatorCurrentValid);
  EXPECT_FALSE(t.FRSActive);
  EXPECT_EQ(t.FRSValue, 0);
  EXPECT_EQ(t.SlaveField, 0);
}

// A zero frame overwrites the seeded values rather than keeping them, and zero validity bits mean
// every reading is valid.
TEST(TelemetryFrameTest, AllZeroFrameIsTwoAbsentZenasWithEverySensorValid) {
  TelemetryRecord before;
  before.Regulator1 = {.Model = RegulatorModel::KTR, .Voltage = 13.0f, .Connected = true, .EngineRPM = 900};
  before.BatteryCurrent = 40;
  const TelemetryRecord t = Decode(Frame{}, before);
  for (const RegulatorState* r : {&t.Regulator1, &t.Regulator2}) {
    EXPECT_FALSE(r->Connected);
    EXPECT_EQ(r->Model, RegulatorModel::ZENA);
    EXPECT_EQ(r->Voltage, 0.0f);
    EXPECT_EQ(r->EngineRPM, 0);
    EXPECT_EQ(r->AlternatorCurrent, 0);
    EXPECT_EQ(r->MeasuredField, 0);
    EXPECT_EQ(r->Temperature, -50);
    EXPECT_EQ(r->AlternatorTemperature, -50);
    EXPECT_TRUE(r->AlternatorCurrentValid && r->AlternatorTemperatureValid);
  }
  EXPECT_EQ(t.BatteryTemperature, -50);
  EXPECT_EQ(t.BatteryCurrent, 0);
  EXPECT_TRUE(t.BatteryTemperatureValid && t.BatteryVoltageValid && t.BatteryCurrentValid && t.BMSValid);
}

TEST(TelemetryFrameTest, ModelCodeThreeKeepsEachRegulatorsModel) {
  TelemetryRecord before;
  before.Regulator1.Model = RegulatorModel::VSX;
  before.Regulator2.Model = RegulatorModel::ZENA;
  Frame f{};
  // 0xFF gives both regulators the code that keeps the model the record already had.
  f[38] = 0xFF;
  const TelemetryRecord t = Decode(f, before);
  EXPECT_EQ(t.Regulator1.Model, RegulatorModel::VSX);
  EXPECT_EQ(t.Regulator2.Model, RegulatorModel::ZENA);

  f[38] = 0x13;  // regulator #1 keeps its model, regulator #2 is a VSX
  const TelemetryRecord mixed = Decode(f, before);
  EXPECT_EQ(mixed.Regulator1.Model, RegulatorModel::VSX);
  EXPECT_EQ(mixed.Regulator2.Model, RegulatorModel::VSX);
}

struct ByteCase {
  const char* name;
  std::size_t index;
  std::uint8_t high;
  std::uint8_t low;
  // The decoded field is read back as a 32-bit integer so one table covers flags, counts and
  // signed readings alike.
  std::int32_t (*field)(const TelemetryRecord&);
  std::int32_t expected;
};

// Keeps test listings short: a case prints as its name.
void PrintTo(const ByteCase& c, std::ostream* out) { *out << c.name; }

// Names each instantiated test after its case.
std::string CaseName(const testing::TestParamInfo<ByteCase>& param) { return param.param.name; }

class FrameFieldTest : public testing::TestWithParam<ByteCase> {};

TEST_P(FrameFieldTest, DecodesTheField) {
  const ByteCase& c = GetParam();
  // Only the two bytes under test are set, and every other byte is zero.
  Frame f{};
  f[c.index] = c.high;
  f[c.index + 1] = c.low;
  EXPECT_EQ(c.field(Decode(f)), c.expected);
}

// Measured field tops out at 101. Battery current takes its sign from the top bit and its
// magnitude from the low ten bits, ignoring bits 2 to 6 of the high byte. In 0xC2 the top two bits
// give Side 3, and the low two join the next byte as 0x210, which is 528. The RPM word's top bit
// is the fault and the rest reaches 32767. 255 less 50 gives 205. Byte 36 holds FRSActive in its
// top bit and FRSValue in the low seven.
INSTANTIATE_TEST_SUITE_P(
    Fields, FrameFieldTest,
    testing::Values(
        ByteCase{"FieldAtLimit", 17, 101, 0, [](auto& rec) { return rec.Regulator1.MeasuredField; }, 101},
        ByteCase{"FieldAboveLimit", 17, 102, 0, [](auto& rec) { return rec.Regulator1.MeasuredField; }, 0},
        ByteCase{"FieldAboveLimit2", 30, 200, 0, [](auto& rec) { return rec.Regulator2.MeasuredField; }, 0},
        ByteCase{"LargestDischarge", 8, 0x83, 0xFF, [](auto& rec) { return rec.BatteryCurrent; }, -1023},
        ByteCase{"BatteryCurrentIgnoresBits2To6", 8, 0x7C, 5, [](auto& rec) { return rec.BatteryCurrent; },
                 5},
        ByteCase{"SideNotSet", 14, 0xC2, 0x10, [](auto& rec) { return rec.Regulator1.Side; }, 3},
        ByteCase{"CurrentBesideSide", 14, 0xC2, 0x10,
                 [](auto& rec) { return rec.Regulator1.AlternatorCurrent; }, 528},
        ByteCase{"StarboardSide", 27, 0x80, 0, [](auto& rec) { return rec.Regulator2.Side; }, 2},
        ByteCase{"Regulator2Current", 27, 0x03, 0xFF,
                 [](auto& rec) { return rec.Regulator2.AlternatorCurrent; }, 1023},
        ByteCase{"RpmBesideFault", 19, 0xFF, 0xFF, [](auto& rec) { return rec.Regulator1.EngineRPM; }, 32767},
        ByteCase{"RpmFault", 32, 0x80, 0x00, [](auto& rec) { return std::int32_t{rec.Regulator2.RPMFault}; },
                 1},
        ByteCase{"SlaveField", 1, 0x01, 0xF4, [](auto& rec) { return rec.SlaveField; }, 500},
        ByteCase{"HottestTemperature", 25, 255, 0, [](auto& rec) { return rec.Regulator2.Temperature; }, 205},
        ByteCase{"FrsValue", 36, 0xFF, 0, [](auto& rec) { return rec.FRSValue; }, 127},
        ByteCase{"FrsActive", 36, 0x80, 0, [](auto& rec) { return std::int32_t{rec.FRSActive}; }, 1}),
    CaseName);

TEST(TelemetryFrameTest, Regulator2FlagsUseTheSameBitsAsRegulator1) {
  Frame f{};
  f[0] = 0xF4;   // #2 connected, both busy and aux bits
  f[29] = 0xFE;  // float stage with every flag set
  f[37] = 0x03;
  const TelemetryRecord t = Decode(f);
  const RegulatorState& r2 = t.Regulator2;
  EXPECT_TRUE(r2.Connected && r2.SettingsBusy && r2.AuxStatus);
  EXPECT_TRUE(t.Regulator1.SettingsBusy && t.Regulator1.AuxStatus);
  EXPECT_FALSE(t.Regulator1.Connected);
  EXPECT_EQ(r2.ChargingStage, 2);
  EXPECT_TRUE(r2.Ignition && r2.WarningFault && r2.CriticalFault && r2.SettingsFault && r2.KTRMode &&
              r2.SlaveMode);
  // Byte 37 (0x03) marks only regulator #2's alternator readings invalid, leaving #1's valid.
  EXPECT_FALSE(r2.AlternatorTemperatureValid || r2.AlternatorCurrentValid);
  EXPECT_TRUE(t.Regulator1.AlternatorTemperatureValid && t.Regulator1.AlternatorCurrentValid);
}

// The hundredths byte is added as hundredths even past 99, so (14, 100) carries to 15.00 and (255,
// 255) is 255 + 2.55.
TEST(DecodePairTest, WholeUnitsThenHundredths) {
  EXPECT_FLOAT_EQ(DecodePair(14, 40), 14.40f);
  EXPECT_FLOAT_EQ(DecodePair(14, 100), 15.00f);
  EXPECT_FLOAT_EQ(DecodePair(255, 255), 257.55f);
  EXPECT_EQ(DecodePair(0, 0), 0.0f);
}

}  // namespace
}  // namespace korva
