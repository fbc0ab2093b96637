/*
 * Feeds legacy five-byte messages (node, type, subtype and two data bytes) into a TelemetryRecord
 * and a LastHeard set of timestamps. The tests check which fields each node and subtype changes
 * and which timestamps get stamped. They also check how RefreshLegacyFreshness turns those
 * timestamps into connected and valid flags. Each test gets a fresh fixture, so t and heard start
 * at their defaults. Settings messages and ClearForLegacyMessage are checked for what they leave
 * untouched.
 */
#include "protocol/legacy_message.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

using std::chrono::milliseconds;

class LegacyMessageTest : public testing::Test {
 protected:
  // Every message is applied at 5000 ms unless a test passes its own time, so only the freshness
  // test needs to name one.
  void Apply(const LegacyMessage& m, milliseconds at = milliseconds{5000}) {
    ApplyLegacyMessage(m, at, t, heard);
  }

  TelemetryRecord t;
  LastHeard heard;
};

TEST_F(LegacyMessageTest, SensorNodes) {
  // The top bit of the first data byte gives the sign and the rest the magnitude. So 0x87, 0xFF is
  // -0x7FF, which is -2047, while 0x02, 0x10 is 0x210, which is 528.
  Apply({7, 1, 1, 0x87, 0xFF});
  EXPECT_EQ(t.BatteryCurrent, -2047);
  Apply({7, 1, 1, 0x02, 0x10});
  EXPECT_EQ(t.BatteryCurrent, 528);
  // In each temperature case here and in the status test, the reading equals the first byte minus
  // the second: 0 - 12, 75 - 50 and 30 - 45.
  Apply({10, 1, 1, 0, 12});
  EXPECT_EQ(t.Regulator1.AlternatorTemperature, -12);
  Apply({6, 1, 1, 75, 50});
  EXPECT_EQ(t.BatteryTemperature, 25);
  Apply({8, 1, 1, 12, 85});
  EXPECT_FLOAT_EQ(t.BatteryVoltage, 12.85f);
  Apply({9, 1, 3, 77, 0xA5});
  EXPECT_EQ(t.BMSSOC, 77);
  EXPECT_EQ(t.BMSStatus, 0xA5);
  EXPECT_TRUE(heard.BatteryCurrent && heard.AlternatorTemperature && heard.BatteryTemperature &&
              heard.BatteryVoltage && heard.BatteryManagementSystem);
  // Sensor nodes stamp only their own entries, so regulator status and alternator current stay
  // unheard.
  EXPECT_FALSE(heard.RegulatorStatus || heard.AlternatorCurrent);
}

// Node 8 applies only with subtype 1 and node 9 only with subtype 3. A mismatched subtype changes
// neither the record nor the timestamps.
TEST_F(LegacyMessageTest, SensorRulesNeedTheirSubtype) {
  Apply({8, 1, 2, 12, 85});
  Apply({9, 1, 1, 77, 1});
  EXPECT_EQ(t.BatteryVoltage, 0.0f);
  EXPECT_EQ(t.BMSSOC, 0);
  EXPECT_FALSE(heard.BatteryVoltage || heard.BatteryManagementSystem);
}

TEST_F(LegacyMessageTest, Node11WithType5AppliesTwoRules) {
  // (0x03, 0x20) is 0x320, which is 800. It is written both as regulator #1's alternator current
  // and as SlaveField, with Side set to 1.
  Apply({11, 5, 1, 0x03, 0x20});
  EXPECT_EQ(t.Regulator1.AlternatorCurrent, 800);
  EXPECT_EQ(t.Regulator1.Side, 1);
  EXPECT_EQ(t.SlaveField, 800);
  EXPECT_TRUE(heard.AlternatorCurrent);
}

TEST_F(LegacyMessageTest, TachCompFromAnyNode) {
  Apply({4, 12, 3, 1, 5});
  EXPECT_FLOAT_EQ(t.Regulator1.TachComp, 1.05f);
  Apply({4, 12, 4, 2, 0});
  EXPECT_FLOAT_EQ(t.Regulator1.TachComp, 2.00f);
  // Subtype 5 sets no compensation, so the 2.00 from the message before stays.
  Apply({4, 12, 5, 9, 0});
  EXPECT_FLOAT_EQ(t.Regulator1.TachComp, 2.00f);
}

TEST_F(LegacyMessageTest, FieldReductionNodeRefreshesNoTimestamp) {
  // Node 13 sets the FRS values but stamps no status time.
  Apply({13, 1, 1, 1, 200});
  EXPECT_TRUE(t.FRSActive);
  EXPECT_EQ(t.FRSValue, 200);
  EXPECT_EQ(heard.RegulatorStatus, std::nullopt);
}

TEST_F(LegacyMessageTest, RegulatorStatusSubtypes) {
  // With every bit but the lowest set, the status byte gives charging stage 2 with every flag on.
  // 0x85 has its top bit set, making FRSActive true, and 5 in its low seven bits as FRSValue.
  Apply({14, 1, 1, 0b1111'1110, 0x85});
  const RegulatorState& r = t.Regulator1;
  EXPECT_EQ(r.Model, RegulatorModel::KTR);
  EXPECT_EQ(r.ChargingStage, 2);
  EXPECT_TRUE(t.FRSActive && r.KTRMode && r.Ignition && r.WarningFault && r.SettingsFault && r.CriticalFault);
  EXPECT_EQ(t.FRSValue, 5);
  EXPECT_TRUE(r.SlaveMode);

  Apply({2, 1, 2, 14, 40});
  EXPECT_EQ(r.Model, RegulatorModel::VSX);
  EXPECT_FLOAT_EQ(r.Voltage, 14.40f);
  Apply({2, 1, 3, 30, 45});
  EXPECT_EQ(r.Temperature, -15);
  // A measured field above 101 reads as 0, while 101 itself is kept.
  Apply({2, 1, 4, 90, 102});
  EXPECT_EQ(r.SOC, 90);
  EXPECT_EQ(r.MeasuredField, 0);
  Apply({2, 1, 4, 90, 101});
  EXPECT_EQ(r.MeasuredField, 101);
  // The top bit of 0x86 flags an RPM fault, and the remaining fifteen bits, 0x0640, give 1600.
  Apply({2, 1, 5, 0x86, 0x40});
  EXPECT_TRUE(r.RPMFault);
  EXPECT_EQ(r.EngineRPM, 1600);
}

TEST_F(LegacyMessageTest, UnknownStatusSubtypeOnlyStampsAndSetsModel) {
  t.Regulator1.Voltage = 13.2f;
  const TelemetryRecord before = [&] {
    TelemetryRecord r = t;
    r.Regulator1.Model = RegulatorModel::ZENA;
    return r;
  }();
  // Subtype 7 matches no rule, yet node 3 still sets ZENA and the status time is stamped with the
  // given 1234 ms.
  Apply({3, 1, 7, 0xFF, 0xFF}, milliseconds{1234});
  EXPECT_EQ(t, before);
  EXPECT_EQ(heard.RegulatorStatus, milliseconds{1234});
}

TEST_F(LegacyMessageTest, SettingsMessagesAreRecognisedButChangeNothing) {
  const LegacyMessage settings{3, 4, 13, 200, 7};
  // Applying a recognised settings message leaves the record at its defaults.
  Apply(settings);
  EXPECT_TRUE(IsLegacySettingsMessage(settings));
  EXPECT_FALSE(IsLegacySettingsMessage({9, 4, 13, 200, 7}));
  EXPECT_FALSE(IsLegacySettingsMessage({3, 1, 13, 200, 7}));
  EXPECT_EQ(t, TelemetryRecord{});
}

TEST_F(LegacyMessageTest, ClearingEmptiesRegulator2ButKeepsItsModel) {
  t.Regulator2 = {.Model = RegulatorModel::ZENA, .Voltage = 14.0f, .Connected = true, .EngineRPM = 2000};
  t.Regulator1.SettingsBusy = t.Regulator1.AuxStatus = t.Regulator1.Ignition = true;
  // Regulator #2 is reset apart from Model, and only SettingsBusy and AuxStatus are cleared on
  // regulator #1.
  ClearForLegacyMessage(t);
  EXPECT_EQ(t.Regulator2, RegulatorState{.Model = RegulatorModel::ZENA});
  EXPECT_FALSE(t.Regulator1.SettingsBusy || t.Regulator1.AuxStatus);
  EXPECT_TRUE(t.Regulator1.Ignition);
}

TEST_F(LegacyMessageTest, FreshnessLastsJustUnderTenSeconds) {
  // With nothing heard, every connected and valid flag is false.
  RefreshLegacyFreshness(heard, milliseconds{0}, t);
  EXPECT_FALSE(t.Regulator1.Connected || t.BatteryVoltageValid || t.BMSValid);

  Apply({14, 1, 2, 13, 0}, milliseconds{1000});
  Apply({8, 1, 1, 12, 0}, milliseconds{3000});
  // Status heard at 1000 ms is 9999 ms old at 10 999 ms and still counts as fresh. Battery current
  // was never heard, so it stays invalid.
  RefreshLegacyFreshness(heard, milliseconds{10'999}, t);
  EXPECT_TRUE(t.Regulator1.Connected);
  EXPECT_TRUE(t.BatteryVoltageValid);
  EXPECT_FALSE(t.BatteryCurrentValid);
  // At 11 000 ms the status is 10 000 ms old and stale, the same age that ends battery voltage at
  // 13 000 ms. Going stale clears the flag but keeps the reading.
  RefreshLegacyFreshness(heard, milliseconds{11'000}, t);
  EXPECT_FALSE(t.Regulator1.Connected);
  EXPECT_TRUE(t.BatteryVoltageValid);
  EXPECT_FLOAT_EQ(t.Regulator1.Voltage, 13.0f);
  RefreshLegacyFreshness(heard, milliseconds{13'000}, t);
  EXPECT_FALSE(t.BatteryVoltageValid);
}

}  // namespace
}  // namespace korva
