/*
 * Checks how EncodeLegacyMessage turns one item of a ChargingState into a legacy bus message of
 * five values, and which items LegacyItemPresent lets through. KtrState builds one fixed state
 * that every test starts from and changes in places. The first value of each regulator message is
 * the regulator's node, as LegacyRegulatorNode gives it for the regulator type.
 */
#include "sim/legacy_message_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace korva::sim {
namespace {

// A KTR in float with a discharging battery and every sensor node on the bus.
ChargingState KtrState() {
  ChargingState state;
  // The values are chosen so that each item's bytes can be read off. Voltages split into a whole
  // part and hundredths, so 13.52 becomes 13 and 52.
  state.Regulators[0] = RegulatorStatus{.Present = true,
                                        .Type = RegulatorType::KTR,
                                        .Side = EngineSide::Port,
                                        .Ignition = true,
                                        .Stage = ChargingStage::Float,
                                        .Voltage = 13.52,
                                        .Temperature = 38,
                                        .FieldPercent = 27,
                                        .EngineRpm = 1900,
                                        .TachComp = 0.98,
                                        .SocPercent = 85,
                                        .AlternatorCurrent = 300,
                                        .AlternatorTemperature = 71,
                                        .AlternatorCurrentMeasured = true,
                                        .AlternatorTemperatureMeasured = true};
  state.Battery = {.Voltage = 12.80,
                   .Current = -25,
                   .Temperature = 40,
                   .VoltageMeasured = true,
                   .CurrentMeasured = true,
                   .TemperatureMeasured = true};
  state.Bms = {.Present = true, .SocPercent = 84, .StatusBits = 0x03};
  state.Reduction = {.Active = true, .Percent = 20};
  state.SlaveFieldLimitPercent = 55.5;
  return state;
}

TEST(LegacyMessageEncoderTest, EveryItemInItsMessage) {
  // Worked from KtrState: 1900 rpm is 0x076C and an alternator current of 300 is 0x012C, both with
  // the high byte first. A battery current of -25 sets the top bit of the first byte over a
  // magnitude of 25.
  const std::vector<std::pair<LegacyItem, LegacyBusMessage>> expected{
      {LegacyItem::RegulatorFlags, {14, 1, 1, 0x1E, 20}},
      {LegacyItem::RegulatorVoltage, {14, 1, 2, 13, 52}},
      {LegacyItem::RegulatorTemperature, {14, 1, 3, 38, 0}},
      {LegacyItem::RegulatorSocAndField, {14, 1, 4, 85, 27}},
      {LegacyItem::EngineSpeed, {14, 1, 5, 0x07, 0x6C}},
      {LegacyItem::SideAndSlaveField, {14, 5, 1, 0x02, 0x2B}},
      {LegacyItem::TachComp, {14, 12, 3, 0, 98}},
      {LegacyItem::BatteryTemperature, {6, 1, 1, 40, 0}},
      {LegacyItem::BatteryCurrent, {7, 1, 1, 0x80, 25}},
      {LegacyItem::BatteryVoltage, {8, 1, 1, 12, 80}},
      {LegacyItem::BatteryManagement, {9, 1, 3, 84, 0x03}},
      {LegacyItem::AlternatorTemperature, {10, 1, 1, 71, 0}},
      {LegacyItem::AlternatorCurrent, {11, 1, 1, 0x01, 0x2C}},
      {LegacyItem::FieldReduction, {13, 1, 1, 1, 20}},
  };
  // The table must cover every item in kLegacyItems, so an item added there fails this test until
  // its message is listed.
  ASSERT_EQ(expected.size(), kLegacyItems.size());
  for (const auto& [item, message] : expected) {
    EXPECT_EQ(EncodeLegacyMessage(KtrState(), item), message) << "item " << static_cast<int>(item);
  }
}

TEST(LegacyMessageEncoderTest, StatusFlagsAndSlaveBit) {
  ChargingState state = KtrState();
  RegulatorStatus& regulator = state.Regulators[0];
  regulator.Type = RegulatorType::ZENA;
  regulator.Stage = ChargingStage::BulkAbsorb;
  regulator.Faults = {.Warning = true, .Critical = true, .Settings = true};
  regulator.Slave = true;
  state.Reduction = {};
  // With a ZENA the node becomes 3. Setting all three faults, the slave bit and bulk, and clearing
  // the reduction, changes both flag bytes.
  EXPECT_EQ(EncodeLegacyMessage(state, LegacyItem::RegulatorFlags), (LegacyBusMessage{3, 1, 1, 0xF1, 0x80}));
}

TEST(LegacyMessageEncoderTest, LowRpmFaultInTheSpeedMessage) {
  ChargingState state = KtrState();
  state.Regulators[0].Faults.LowRpm = true;
  state.Regulators[0].EngineRpm = 450;
  // 450 rpm is 0x01C2. The low-rpm fault adds 0x80 to the high byte, which gives 0x81 and 0xC2.
  EXPECT_EQ(EncodeLegacyMessage(state, LegacyItem::EngineSpeed), (LegacyBusMessage{14, 1, 5, 0x81, 0xC2}));
}

TEST(LegacyMessageEncoderTest, NegativeTemperatureGoesIntoTheSecondByte) {
  ChargingState state = KtrState();
  state.Regulators[0].AlternatorTemperature = -12;
  // A temperature below zero leaves the first byte 0 and puts the magnitude, 12, in the second.
  EXPECT_EQ(EncodeLegacyMessage(state, LegacyItem::AlternatorTemperature),
            (LegacyBusMessage{10, 1, 1, 0, 12}));
}

TEST(LegacyMessageEncoderTest, BatteryCurrentHasElevenBitsOfMagnitude) {
  ChargingState state = KtrState();
  state.Battery.Current = -2047;
  // 2047, the largest eleven-bit magnitude, is 0x7FF, and with the sign bit the first byte becomes
  // 0x87. A positive 1500 is 0x05DC with the sign bit clear.
  EXPECT_EQ(EncodeLegacyMessage(state, LegacyItem::BatteryCurrent), (LegacyBusMessage{7, 1, 1, 0x87, 0xFF}));
  state.Battery.Current = 1500;
  EXPECT_EQ(EncodeLegacyMessage(state, LegacyItem::BatteryCurrent), (LegacyBusMessage{7, 1, 1, 0x05, 0xDC}));
}

TEST(LegacyMessageEncoderTest, RegulatorNodeByType) {
  EXPECT_EQ(LegacyRegulatorNode(RegulatorType::VSX), 2);
  EXPECT_EQ(LegacyRegulatorNode(RegulatorType::ZENA), 3);
  EXPECT_EQ(LegacyRegulatorNode(RegulatorType::KTR), 14);
}

TEST(LegacyMessageEncoderTest, AbsentSensorsStaySilent) {
  ChargingState state = KtrState();
  EXPECT_TRUE(
      std::ranges::all_of(kLegacyItems, [&](LegacyItem item) { return LegacyItemPresent(state, item); }));
  state.Bms.Present = false;
  state.Regulators[0].AlternatorCurrentMeasured = false;
  state.Battery.TemperatureMeasured = false;
  EXPECT_FALSE(LegacyItemPresent(state, LegacyItem::BatteryManagement));
  EXPECT_FALSE(LegacyItemPresent(state, LegacyItem::AlternatorCurrent));
  EXPECT_FALSE(LegacyItemPresent(state, LegacyItem::BatteryTemperature));
  EXPECT_TRUE(LegacyItemPresent(state, LegacyItem::AlternatorTemperature));
}

}  // namespace
}  // namespace korva::sim
