/*
 * Checks EncodeTelemetryFrame against ExampleState. One test compares the whole frame byte for
 * byte. Table cases each apply one change to the example, optionally with a SettingsBusy, and
 * check only the bytes they list. Further tests cover the model codes in F[38] and the zeroed
 * block of an absent regulator. Every case builds on the example, so bytes a case does not list go
 * unchecked by it.
 */
#include "sim/telemetry_frame_encoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace korva::sim {
namespace {

// A VSX on regulator #1 charging in bulk/absorb, the battery discharging, regulator #2 and the BMS absent.
ChargingState ExampleState() {
  ChargingState state;
  state.Regulators[0] = RegulatorStatus{.Present = true,
                                        .Type = RegulatorType::VSX,
                                        .Side = EngineSide::Port,
                                        .Ignition = true,
                                        .Stage = ChargingStage::BulkAbsorb,
                                        .Voltage = 14.40,
                                        .Temperature = 40,
                                        .FieldPercent = 55,
                                        .EngineRpm = 1600,
                                        .TachComp = 1.00,
                                        .SocPercent = 80,
                                        .AlternatorCurrent = 120,
                                        .AlternatorTemperature = 60,
                                        .AlternatorCurrentMeasured = true,
                                        .AlternatorTemperatureMeasured = true};
  state.Battery = {.Voltage = 12.80,
                   .Current = -25,
                   .Temperature = 25,
                   .VoltageMeasured = true,
                   .CurrentMeasured = true,
                   .TemperatureMeasured = true};
  return state;
}

TEST(TelemetryFrameEncoderTest, EncodesTheWorkedExampleByteForByte) {
  // The full frame pins every position at once. The field cases below then narrow a mismatch down
  // to one field.
  const FrameBytes expected{0x01, 0x00, 0x00, 0x0C, 0x50, 0x4B, 0x00, 0x00, 0x80, 0x19,
                            0x0E, 0x28, 0x5A, 0x6E, 0x40, 0x78, 0x05, 0x37, 0x50, 0x06,
                            0x40, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x13, 0x21, 0x00};
  EXPECT_EQ(EncodeTelemetryFrame(ExampleState()), expected);
}

struct FieldCase {
  const char* Name;
  std::function<void(ChargingState&)> Change;
  std::vector<std::pair<std::size_t, std::uint8_t>> Bytes;  // frame index, expected value
  // Value-initialized by default, so only the busy-bit case needs to set it.
  SettingsBusy Busy{};
};

// Keeps test listings short: a case prints as its name.
void PrintTo(const FieldCase& c, std::ostream* out) { *out << c.Name; }

// These return references so a case lambda can edit the state in place.
RegulatorStatus& First(ChargingState& state) { return state.Regulators[0]; }
RegulatorStatus& Second(ChargingState& state) { return state.Regulators[1]; }

void AddZenaAsSecond(ChargingState& state) {
  // The copy makes the second regulator present with all of the first's readings, differing only
  // in type.
  Second(state) = First(state);
  Second(state).Type = RegulatorType::ZENA;
}

const std::vector<FieldCase>& FieldCases() {
  // Built once, on first use, and kept alive for every test. In the current cases, -1023 gives
  // 0x83, 0xFF: the sign bit 0x80 plus the magnitude 0x3FF. -4000 is cut to that same pair. -0.3
  // rounds to zero with no sign bit set.
  static const std::vector<FieldCase> cases{
      {"ChargingCurrentHasNoSignBit", [](auto& s) { s.Battery.Current = 5; }, {{8, 0x00}, {9, 0x05}}},
      {"LargestDischargeMagnitude", [](auto& s) { s.Battery.Current = -1023; }, {{8, 0x83}, {9, 0xFF}}},
      {"DischargeBeyondTenBitsIsCut", [](auto& s) { s.Battery.Current = -4000; }, {{8, 0x83}, {9, 0xFF}}},
      {"NoNegativeZero", [](auto& s) { s.Battery.Current = -0.3; }, {{8, 0x00}, {9, 0x00}}},
      {"PairRoundsToHundredths", [](auto& s) { s.Battery.Voltage = 13.996; }, {{3, 14}, {4, 0}}},
      {"FortyDegreesIsNinety", [](auto& s) { s.Battery.Temperature = 40; }, {{5, 90}}},
      {"ColdestTemperature", [](auto& s) { s.Battery.Temperature = -80; }, {{5, 0}}},
      {"HottestTemperature", [](auto& s) { s.Battery.Temperature = 300; }, {{5, 255}}},
      {"StarboardAndTenBitCurrent",
       [](auto& s) {
         First(s).Side = EngineSide::Starboard;
         // 528 is 0x210, so its low byte 0x10 lands in F[15] and its 0x02 lands in F[14], beside
         // the side bits.
         First(s).AlternatorCurrent = 528;
       },
       {{14, 0x82}, {15, 0x10}}},
      {"FaultBits",
       [](auto& s) { First(s).Faults = {.Warning = true, .Critical = true, .Settings = true}; },
       {{16, 0x3D}}},
      {"KtrAndSlave",
       [](auto& s) {
         First(s).Type = RegulatorType::KTR;
         First(s).Slave = true;
       },
       {{16, 0xC5}, {38, 0x22}}},
      {"FloatWithIgnitionOff",
       [](auto& s) {
         First(s).Stage = ChargingStage::Float;
         First(s).Ignition = false;
       },
       {{16, 0x02}}},
      {"LowRpmFault",
       [](auto& s) {
         First(s).Faults.LowRpm = true;
         // 450 is 0x1C2, so 0xC2 goes to F[20] and 0x01 to F[19] together with the fault flag
         // 0x80.
         First(s).EngineRpm = 450;
       },
       {{19, 0x81}, {20, 0xC2}}},
      {"FieldNeverAboveHundred", [](auto& s) { First(s).FieldPercent = 130; }, {{17, 100}}},
      {"SecondRegulatorInItsOwnBlock",
       [](auto& s) {
         AddZenaAsSecond(s);
         Second(s).Voltage = 13.55;
         Second(s).Slave = true;
         // The voltage 13.55 splits into F[23] 13 and F[24] 55, and TachComp 1.02 into F[34] 1 and
         // F[35] 2.
         Second(s).TachComp = 1.02;
       },
       {{0, 0x05}, {23, 13}, {24, 55}, {29, 0x85}, {34, 1}, {35, 2}, {37, 0x10}, {38, 0x01}}},
      {"SecondRegulatorWithoutCurrentSensor",
       [](auto& s) {
         AddZenaAsSecond(s);
         // F[37] goes from 0x10 to 0x11, so 0x01 marks this sensor missing on the second
         // regulator.
         Second(s).AlternatorCurrentMeasured = false;
       },
       {{37, 0x11}}},
      {"BusyBitsPerRegulator", [](auto&) {}, {{0, 0x51}}, {true, true}},
      {"BatteryManagement",
       [](auto& s) { s.Bms = {.Present = true, .SocPercent = 91.6, .StatusBits = 0x0B}; },
       {{6, 0x0B}, {7, 92}, {37, 0x03}}},
      {"MissingBatterySensors",
       [](auto& s) {
         s.Battery.TemperatureMeasured = false;
         s.Battery.VoltageMeasured = false;
         // F[37] rises from the example's 0x13 to 0xF3, so the three missing-sensor flags together
         // make 0xE0.
         s.Battery.CurrentMeasured = false;
       },
       {{37, 0xF3}}},
      {"SlaveFieldInTenthsOfAPercent",
       [](auto& s) { s.SlaveFieldLimitPercent = 55.5; },
       {{1, 0x02}, {2, 0x2B}}},
      {"FieldReductionSwitch", [](auto& s) { s.Reduction = {.Active = true, .Percent = 20}; }, {{36, 0x94}}},
  };
  return cases;
}

class TelemetryFrameFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(TelemetryFrameFieldTest, PutsTheValueInItsBytes) {
  ChargingState state = ExampleState();
  // Each case starts from a fresh example state, so changes never carry over between cases.
  GetParam().Change(state);
  const FrameBytes frame = EncodeTelemetryFrame(state, GetParam().Busy);
  for (const auto& [index, expected] : GetParam().Bytes)
    EXPECT_EQ(frame[index], expected) << "F[" << index << "]";
}

INSTANTIATE_TEST_SUITE_P(Fields, TelemetryFrameFieldTest, testing::ValuesIn(FieldCases()),
                         [](const auto& testCase) { return std::string(testCase.param.Name); });

TEST(TelemetryFrameEncoderTest, ModelCodesRunOppositeToTheProgramsNumbering) {
  const std::vector<std::pair<RegulatorType, std::uint8_t>> codes{
      {RegulatorType::ZENA, 0}, {RegulatorType::VSX, 1}, {RegulatorType::KTR, 2}};
  for (const auto& [type, code] : codes) {
    ChargingState state = ExampleState();
    AddZenaAsSecond(state);
    First(state).Type = type;
    Second(state).Type = type;
    // Each regulator's code sits in its own nibble, so KTR's code 2 gives 0x22.
    EXPECT_EQ(EncodeTelemetryFrame(state)[38], code | code << 4);
  }
}

TEST(TelemetryFrameEncoderTest, AbsentRegulatorLeavesItsBlockZero) {
  ChargingState state = ExampleState();
  First(state).Present = false;
  const FrameBytes frame = EncodeTelemetryFrame(state);
  // Bytes 10 to 22 are the first regulator's block, and all of them must be zero. Presence bit
  // 0x01 is clear and F[37] has both 0x0C bits set.
  for (std::size_t i = 10; i < 23; ++i) EXPECT_EQ(frame[i], 0) << "F[" << i << "]";
  EXPECT_EQ(frame[0] & 0x01, 0);
  EXPECT_EQ(frame[37] & 0x0C, 0x0C);
}

}  // namespace
}  // namespace korva::sim
