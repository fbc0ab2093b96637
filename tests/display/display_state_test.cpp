/*
 * Checks ShowSystemState, which turns the link kind, a TelemetryRecord and a temperature unit into
 * a DisplayState. That state holds the caption, the enabled commands, the port box for Regulator1,
 * the starboard box for Regulator2, the gauges and the pipes. Tick builds the gauge scales for the
 * unit from default set points. Two parameterised suites hold the cases, one by link kind and one
 * by telemetry content, each case named after its Name field. BinaryDigits, which formats the
 * battery status code, is checked last.
 */
#include "display/display_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korva {
namespace {

// gtest uses the returned name as the case's suffix, so each Name must be unique and made only of
// letters, digits and underscores.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
  return param.param.Name;
}

DisplayState Tick(LinkKind link, const TelemetryRecord& telemetry,
                  TemperatureUnit unit = TemperatureUnit::Celsius) {
  return ShowSystemState(link, telemetry, unit, GaugeScales(unit, TemperatureSetPoints{}));
}

// A connected regulator with ignition off. IgnitionOn adds ignition and a charging stage, which
// the cases read as 0 for WARM-UP, 1 for BULK-ABSORB and 2 for FLOAT.
RegulatorState Connected(RegulatorModel model) {
  RegulatorState regulator;
  regulator.Model = model;
  regulator.Connected = true;
  return regulator;
}

RegulatorState IgnitionOn(RegulatorModel model, int chargingStage) {
  RegulatorState regulator = Connected(model);
  regulator.Ignition = true;
  regulator.ChargingStage = chargingStage;
  return regulator;
}

constexpr LinkKind kVaru = LinkKind::VaruUsb;

// A link and its regulator connections, with the caption and three command states expected for
// them.
struct CommandsCase {
  std::string Name;
  LinkKind Link;
  bool Regulator1Connected;
  bool Regulator2Connected;
  const char* Caption;
  bool Regulator1Settings;
  bool Regulator2Settings;
  bool RemoteSupport;
};

class CaptionAndCommandsTest : public testing::TestWithParam<CommandsCase> {};

// Legacy enables Regulator1's settings even with no regulator connected, but not Regulator2's.
// Varu enables each regulator's settings only while that regulator is connected. Bluetooth and no
// link enable none. Remote support is on for Legacy and Varu only.
TEST_P(CaptionAndCommandsTest, FollowTheLinkKind) {
  const CommandsCase& expected = GetParam();
  TelemetryRecord telemetry;
  telemetry.Regulator1.Connected = expected.Regulator1Connected;
  telemetry.Regulator2.Connected = expected.Regulator2Connected;
  const DisplayState state = Tick(expected.Link, telemetry);
  EXPECT_EQ(state.Caption, QString::fromUtf8(expected.Caption));
  EXPECT_EQ(state.Regulator1SettingsEnabled, expected.Regulator1Settings);
  EXPECT_EQ(state.Regulator2SettingsEnabled, expected.Regulator2Settings);
  EXPECT_EQ(state.RemoteSupportEnabled, expected.RemoteSupport);
}

INSTANTIATE_TEST_SUITE_P(
    Links, CaptionAndCommandsTest,
    testing::Values(CommandsCase{"NoLink", LinkKind::None, false, false, "KORVA-TAV [waiting for connection]",
                                 false, false, false},
                    CommandsCase{"LegacyWithoutRegulator", LinkKind::LegacyUsb, false, false,
                                 "KORVA-TAV [Legacy Linkora connected]", true, false, true},
                    CommandsCase{"VaruRegulator2Only", kVaru, false, true,
                                 "KORVA-TAV [Linkora Varu connected]", false, true, true},
                    CommandsCase{"VaruBoth", kVaru, true, true, "KORVA-TAV [Linkora Varu connected]", true,
                                 true, true},
                    CommandsCase{"BluetoothBoth", LinkKind::Bluetooth, true, true,
                                 "KORVA-TAV [connected via Bluetooth]", false, false, false}),
    CaseName<CommandsCase>);

// With no link, both boxes stay empty and nothing is shown or running, even though the record
// holds readings.
TEST(ShowSystemStateTest, WithoutLinkEverythingIsBlank) {
  TelemetryRecord stale;
  stale.Regulator1.Voltage = 12.5f;
  stale.BatteryCurrentValid = true;
  const DisplayState state = Tick(LinkKind::None, stale);
  EXPECT_TRUE(state.PortMessages.isEmpty());
  EXPECT_TRUE(state.StarMessages.isEmpty());
  for (const GaugeReading& gauge : state.Gauges) EXPECT_FALSE(gauge.Shown);
  for (const PipeReading& pipe : state.Pipes) EXPECT_FALSE(pipe.Running);
  // Values are fed whether shown or not.
  EXPECT_DOUBLE_EQ(At(state.Gauges, GaugeId::PortRegulatorVoltage).Value, 12.5);
}

// Expected reading of one gauge; the limits are compared only when given.
struct GaugeCheck {
  GaugeId Id;
  bool Shown;
  bool Live;
  double Value;
  std::optional<double> WarningLimit = {};
  std::optional<double> AlarmLimit = {};
};

// The whole PipeReading is compared with ==.
struct PipeCheck {
  PipeId Id;
  PipeReading Expected;
};

// Port and Star are the exact lists expected in each box. Gauges and Pipes name only the entries
// checked, so the others may hold anything.
struct TickCase {
  std::string Name;
  std::function<void(TelemetryRecord&)> SetUp;
  QStringList Port;
  QStringList Star;
  std::vector<GaugeCheck> Gauges = {};
  std::vector<PipeCheck> Pipes = {};
  TemperatureUnit Unit = TemperatureUnit::Celsius;
};

class DisplayTickTest : public testing::TestWithParam<TickCase> {};

// Every case runs over the Varu link.
TEST_P(DisplayTickTest, ShowsTheTelemetry) {
  TelemetryRecord telemetry;
  GetParam().SetUp(telemetry);
  const DisplayState state = Tick(kVaru, telemetry, GetParam().Unit);
  EXPECT_EQ(state.PortMessages, GetParam().Port);
  EXPECT_EQ(state.StarMessages, GetParam().Star);
  constexpr double kTolerance = 1e-5;  // voltages arrive as single-precision floats
  for (const GaugeCheck& expected : GetParam().Gauges) {
    const GaugeReading& gauge = At(state.Gauges, expected.Id);
    SCOPED_TRACE(GaugeImageName(expected.Id));
    EXPECT_EQ(gauge.Shown, expected.Shown);
    EXPECT_EQ(gauge.Live, expected.Live);
    EXPECT_NEAR(gauge.Value, expected.Value, kTolerance);
    if (expected.WarningLimit) {
      EXPECT_NEAR(gauge.Scale.WarningLimit, *expected.WarningLimit, kTolerance);
    }
    if (expected.AlarmLimit) {
      EXPECT_NEAR(gauge.Scale.AlarmLimit, *expected.AlarmLimit, kTolerance);
    }
  }
  for (const PipeCheck& expected : GetParam().Pipes) {
    EXPECT_EQ(At(state.Pipes, expected.Id), expected.Expected) << PipeImageName(expected.Id);
  }
}

const QString kKtr = QStringLiteral("KTR regulator connected");
const QString kVsx = QStringLiteral("VSX regulator connected");
const QString kZena = QStringLiteral("ZENA regulator connected");
const QString kOff = QStringLiteral("Ignition: OFF");
const QString kRunEngine = QStringLiteral("Warning: Run engine to charge battery");

// In the port box, ignition and stage share one line, while the starboard box gives them separate
// lines. Without ignition, a box shows "Ignition: OFF" and no stage.
std::vector<TickCase> TickCases() {
  using enum RegulatorModel;
  using enum GaugeId;
  return {
      {"KtrBulkOnRegulator1",
       [](TelemetryRecord& t) { t.Regulator1 = IgnitionOn(KTR, 1); },
       {kKtr, "Igniton: ON    Charging Stage: BULK-ABSORB"},
       {},
       {{PortRegulatorVoltage, true, true, 0},
        {PortRegulatorFrs, true, true, 100},
        {PortAlternatorTemp, true, false, 0},
        {BatteryTemp, true, false, 0},
        {PortTachometer, false, false, 0},
        {PortAlternatorCurrent, false, false, 0},
        {BatteryVoltage, false, false, 0},
        {BatteryCurrent, false, false, 0},
        {LoadCurrent, false, false, 0},
        {StarRegulatorVoltage, false, false, 0}},
       {{PipeId::PortAlternatorToBattery, {false, 0}}, {PipeId::BatteryToLoad, {false, 0}}}},
      {"KtrBulkOnRegulator2",
       [](TelemetryRecord& t) { t.Regulator2 = IgnitionOn(KTR, 1); },
       {},
       {kKtr, "Igniton: ON", "Charging Stage: BULK-ABSORB"},
       {{StarRegulatorVoltage, true, true, 0},
        {StarTachometer, false, false, 0},
        {BatteryStateOfCharge, false, true, 0},
        {PortRegulatorVoltage, false, false, 0}}},
      {"StagesOnBothSides",
       [](TelemetryRecord& t) {
         t.Regulator1 = IgnitionOn(KTR, 0);
         t.Regulator2 = IgnitionOn(KTR, 2);
       },
       {kKtr, "Igniton: ON    Charging Stage: WARM-UP"},
       {kKtr, "Igniton: ON", "Charging Stage: FLOAT"}},
      {"UnknownStageOnBothSides",
       [](TelemetryRecord& t) {
         // A stage of 3 or -1 gives no stage text. On the port side the shared ignition line goes
         // too, leaving only the model.
         t.Regulator1 = IgnitionOn(KTR, 3);
         t.Regulator2 = IgnitionOn(KTR, -1);
       },
       {kKtr},
       {kKtr, "Igniton: ON"}},
      {"ZenaSideNotSetMaster",
       [](TelemetryRecord& t) { t.Regulator1 = IgnitionOn(ZENA, 2); },
       {kZena, "Igniton: ON    Charging Stage: FLOAT", "Side not set", "Regulator is the master"},
       {}},
      {"ZenaSlaveAtFullField",
       [](TelemetryRecord& t) {
         // A ZENA adds its side (1 port, 2 starboard, 0 or 3 "Side not set") and whether it is
         // master or slave. A slave's output limit is SlaveField divided by ten and truncated, so
         // 1000 gives 100% and 9 gives 0%.
         t.Regulator1 = IgnitionOn(ZENA, 1);
         t.Regulator1.Side = 1;
         t.Regulator1.SlaveMode = true;
         t.SlaveField = 1000;
       },
       {kZena, "Igniton: ON    Charging Stage: BULK-ABSORB", "Port side",
        "Regulator is the slave, output is limited to 100%"},
       {}},
      {"ZenaSlaveFieldTruncated",
       [](TelemetryRecord& t) {
         t.Regulator2 = IgnitionOn(ZENA, 1);
         t.Regulator2.Side = 2;
         t.Regulator2.SlaveMode = true;
         t.SlaveField = 9;
       },
       {},
       {kZena, "Igniton: ON", "Charging Stage: BULK-ABSORB", "Starboard side",
        "Regulator is the slave, output is limited to 0%"}},
      {"ZenaSideAndSlaveLinesNeedIgnition",
       [](TelemetryRecord& t) {
         // Side and master/slave lines appear only with ignition on. Regulator1 is off and shows
         // neither, while Regulator2 shows the shared SlaveField of 655 as 65%.
         t.Regulator1 = Connected(ZENA);
         t.Regulator1.Side = 3;
         t.Regulator1.SlaveMode = true;
         t.SlaveField = 655;
         t.Regulator2 = IgnitionOn(ZENA, 0);
         t.Regulator2.Side = 3;
         t.Regulator2.SlaveMode = true;
       },
       {kZena, kOff},
       {kZena, "Igniton: ON", "Charging Stage: WARM-UP", "Side not set",
        "Regulator is the slave, output is limited to 65%"}},
      {"IgnitionOffWithFaults",
       [](TelemetryRecord& t) {
         // With ignition off, the fault lines still appear: a warning fault as 50% and a critical
         // fault as 10%. The FRS gauge shows 10 but is not live. The KTR-mode and field-reduction
         // lines are not shown.
         t.Regulator1 = Connected(VSX);
         t.Regulator1.WarningFault = true;
         t.Regulator1.CriticalFault = true;
         t.Regulator1.KTRMode = true;
         t.FRSActive = true;
       },
       {kVsx, kOff, "WARNING FAULT condition active, output reduced to 50%",
        "CRITICAL FAULT condition active, output reduced to 10%", kRunEngine},
       {},
       {{PortRegulatorFrs, true, false, 10}}},
      {"SettingsFaultWithWarningFault",
       [](TelemetryRecord& t) {
         // A settings fault disables output, so the FRS gauge reads 0 even with a warning fault
         // present.
         t.Regulator1 = IgnitionOn(VSX, 1);
         t.Regulator1.SettingsFault = true;
         t.Regulator1.WarningFault = true;
       },
       {kVsx, "Igniton: ON    Charging Stage: BULK-ABSORB",
        "WARNING FAULT condition active, output reduced to 50%",
        "SETTINGS FAULT condition active, output disabled"},
       {},
       {{PortRegulatorFrs, true, true, 0}}},
      {"FieldReductionSharedByBothSides",
       [](TelemetryRecord& t) {
         // An active field reduction switch is shown on both sides. Regulator1's FRS gauge reads
         // 100 − 30 = 70, while Regulator2 with its warning fault reads the lower 50. Only
         // Regulator2, which is in KTR mode, shows the KTR-mode line.
         t.Regulator1 = IgnitionOn(VSX, 1);
         t.Regulator2 = IgnitionOn(KTR, 1);
         t.Regulator2.KTRMode = true;
         t.Regulator2.WarningFault = true;
         t.FRSActive = true;
         t.FRSValue = 30;
       },
       {kVsx, "Igniton: ON    Charging Stage: BULK-ABSORB", "Field Reduction Switch: ACTIVE"},
       {kKtr, "Igniton: ON", "Charging Stage: BULK-ABSORB", "Field Reduction Switch: ACTIVE",
        "Regulator is in KTR mode", "WARNING FAULT condition active, output reduced to 50%"},
       {{PortRegulatorFrs, true, true, 70}, {StarRegulatorFrs, true, true, 50}}},
      {"RpmFault",
       [](TelemetryRecord& t) {
         // An RPM fault adds "Low engine RPM" and gives that tachometer a warning limit of 799,
         // while the other side keeps 6001; both have an alarm limit of 6002.
         t.Regulator1 = IgnitionOn(VSX, 0);
         t.Regulator1.RPMFault = true;
         t.Regulator1.EngineRPM = 800;
         t.Regulator2 = IgnitionOn(VSX, 0);
         t.Regulator2.EngineRPM = 750;
       },
       {kVsx, "Igniton: ON    Charging Stage: WARM-UP", "Low engine RPM"},
       {kVsx, "Igniton: ON", "Charging Stage: WARM-UP"},
       {{PortTachometer, true, true, 800, 799, 6002}, {StarTachometer, true, true, 750, 6001, 6002}}},
      {"BmsStatus5",
       [](TelemetryRecord& t) {
         // With a valid BMS, its SOC and status code join the box, the code as eight binary
         // digits, so 5 prints as 00000101. The charge gauge then uses limits of 30 and 10.
         t.Regulator1 = IgnitionOn(VSX, 1);
         t.BMSValid = true;
         t.BMSSOC = 87;
         t.BMSStatus = 5;
       },
       {kVsx, "Igniton: ON    Charging Stage: BULK-ABSORB", "QUIL LiFePO4: SOC=87%, Status Code=00000101"},
       {},
       {{BatteryStateOfCharge, true, true, 87, 30, 10}}},
      {"BmsStatus255InBothBoxes",
       [](TelemetryRecord& t) {
         // The BMS line appears in each box whose regulator is connected.
         t.Regulator1 = IgnitionOn(KTR, 1);
         t.Regulator2 = IgnitionOn(KTR, 1);
         t.BMSValid = true;
         t.BMSSOC = 100;
         t.BMSStatus = 255;
       },
       {kKtr, "Igniton: ON    Charging Stage: BULK-ABSORB", "QUIL LiFePO4: SOC=100%, Status Code=11111111"},
       {kKtr, "Igniton: ON", "Charging Stage: BULK-ABSORB", "QUIL LiFePO4: SOC=100%, Status Code=11111111"}},
      {"BmsStatus0",
       [](TelemetryRecord& t) {
         // A BMSStatus left unset prints as 00000000.
         t.Regulator1 = IgnitionOn(VSX, 1);
         t.BMSValid = true;
         t.BMSSOC = 50;
       },
       {kVsx, "Igniton: ON    Charging Stage: BULK-ABSORB", "QUIL LiFePO4: SOC=50%, Status Code=00000000"},
       {}},
      {"BmsLowChargeEnginesStopped",
       [](TelemetryRecord& t) {
         // With both ignitions off and a BMS charge of 29, below the limit of 30, each box warns
         // to run the engine.
         t.Regulator1 = Connected(KTR);
         t.Regulator1.CriticalFault = true;
         t.Regulator2 = Connected(VSX);
         t.BMSValid = true;
         t.BMSSOC = 29;
       },
       {kKtr, kOff, "CRITICAL FAULT condition active, output reduced to 10%",
        "QUIL LiFePO4: SOC=29%, Status Code=00000000", kRunEngine},
       {kVsx, kOff, "QUIL LiFePO4: SOC=29%, Status Code=00000000", kRunEngine},
       {{BatteryStateOfCharge, true, true, 29, 30, 10}}},
      {"BmsChargeAtWarningLimit",
       [](TelemetryRecord& t) {
         // A charge of exactly 30 gives no warning, so the warning needs a charge strictly below
         // the limit.
         t.Regulator1 = Connected(VSX);
         t.BMSValid = true;
         t.BMSSOC = 30;
       },
       {kVsx, kOff, "QUIL LiFePO4: SOC=30%, Status Code=00000000"},
       {}},
      {"BmsLowChargeWithAnIgnitionOn",
       [](TelemetryRecord& t) {
         // One ignition on is enough to suppress the warning in both boxes.
         t.Regulator1 = Connected(VSX);
         t.Regulator2 = IgnitionOn(VSX, 1);
         t.BMSValid = true;
         t.BMSSOC = 29;
       },
       {kVsx, kOff, "QUIL LiFePO4: SOC=29%, Status Code=00000000"},
       {kVsx, "Igniton: ON", "Charging Stage: BULK-ABSORB", "QUIL LiFePO4: SOC=29%, Status Code=00000000"}},
      {"Regulator2OnlyLowCharge",
       [](TelemetryRecord& t) {
         // Without a BMS, the charge comes only from the connected regulators: here 45 from
         // Regulator2, with Regulator1's 90 ignored. The limits become 50 and 30, and 45 is below
         // 50, so the box warns.
         t.Regulator2 = Connected(VSX);
         t.Regulator2.SOC = 45;
         t.Regulator1.SOC = 90;
       },
       {},
       {kVsx, kOff, kRunEngine},
       {{BatteryStateOfCharge, true, true, 45, 50, 30}}},
      {"Regulator2OnlyChargeUnknown",
       [](TelemetryRecord& t) {
         // A regulator SOC of 101 is shown but not live, and it gives no warning.
         t.Regulator2 = Connected(VSX);
         t.Regulator2.SOC = 101;
       },
       {},
       {kVsx, kOff},
       {{BatteryStateOfCharge, true, false, 101, 50, 30}}},
      {"LowerChargeOfTwoRegulators",
       [](TelemetryRecord& t) {
         // With two connected regulators the lower charge counts: 49 of 80 and 49, which is below
         // 50, so both boxes warn.
         t.Regulator1 = Connected(VSX);
         t.Regulator1.SOC = 80;
         t.Regulator2 = Connected(KTR);
         t.Regulator2.SOC = 49;
       },
       {kVsx, kOff, kRunEngine},
       {kKtr, kOff, kRunEngine},
       {{BatteryStateOfCharge, true, true, 49}}},
      {"Regulator1OnlyCharge",
       [](TelemetryRecord& t) {
         // A charge of exactly 50 gives no warning; the disconnected Regulator2's 10 is ignored.
         t.Regulator1 = Connected(VSX);
         t.Regulator1.SOC = 50;
         t.Regulator2.SOC = 10;
       },
       {kVsx, kOff},
       {},
       {{BatteryStateOfCharge, true, true, 50}}},
      {"FullChargeFromRegulators",
       [](TelemetryRecord& t) {
         t.Regulator1 = Connected(VSX);
         t.Regulator1.SOC = 100;
         t.Regulator2 = Connected(VSX);
         t.Regulator2.SOC = 100;
       },
       {kVsx, kOff},
       {kVsx, kOff},
       {{BatteryStateOfCharge, true, true, 100}}},
      {"VoltageMismatchOnRegulator1",
       [](TelemetryRecord& t) {
         // A connected regulator that differs from the battery by more than 3 V, 14.4 against
         // 11.3, changes the battery gauge. Its warning limit moves to 11.2, 0.1 V under the
         // battery reading, and its alarm limit to 34.
         t.Regulator1 = IgnitionOn(VSX, 1);
         t.Regulator1.Voltage = 14.4f;
         t.BatteryVoltage = 11.3f;
         t.BatteryVoltageValid = true;
       },
       {kVsx, "Igniton: ON    Charging Stage: BULK-ABSORB"},
       {},
       {{PortRegulatorVoltage, true, true, 14.4}, {BatteryVoltage, true, true, 11.3, 11.2, 34}}},
      {"VoltageDifferenceOfExactly3",
       [](TelemetryRecord& t) {
         // A difference of exactly 3 V, 14.3 against 11.3, leaves the warning limit at 33.
         t.Regulator1 = IgnitionOn(VSX, 1);
         t.Regulator1.Voltage = 14.3f;
         t.BatteryVoltage = 11.3f;
         t.BatteryVoltageValid = true;
       },
       {kVsx, "Igniton: ON    Charging Stage: BULK-ABSORB"},
       {},
       {{BatteryVoltage, true, true, 11.3, 33}}},
      {"VoltageMismatchOnRegulator2",
       [](TelemetryRecord& t) {
         // The difference counts in either direction: Regulator2's 8 V against 12 V moves the
         // warning limit to 11.9. This happens even though the battery reading is not valid and so
         // not live.
         t.Regulator1 = Connected(VSX);
         t.Regulator1.Voltage = 12.0f;
         t.Regulator1.SOC = 80;
         t.Regulator2 = Connected(VSX);
         t.Regulator2.Voltage = 8.0f;
         t.Regulator2.SOC = 80;
         t.BatteryVoltage = 12.0f;
       },
       {kVsx, kOff},
       {kVsx, kOff},
       {{BatteryVoltage, true, false, 12.0, 11.9}}},
      {"VoltageOfDisconnectedRegulatorIgnored",
       [](TelemetryRecord& t) {
         // The disconnected Regulator1's 14.4 V does not count, so the limit stays at 33.
         t.Regulator1.Voltage = 14.4f;
         t.Regulator2 = IgnitionOn(VSX, 1);
         t.Regulator2.Voltage = 12.5f;
         t.BatteryVoltage = 12.5f;
       },
       {},
       {kVsx, "Igniton: ON", "Charging Stage: BULK-ABSORB"},
       {{BatteryVoltage, true, false, 12.5, 33}}},
      {"TemperaturesInFahrenheit",
       [](TelemetryRecord& t) {
         // Fahrenheit converts each temperature: 25 to 77, 37 to 99 after rounding 98.6, 0 to 32
         // and −40 to −40. Regulator2's gauge is hidden because it is not connected, yet its value
         // is still converted.
         t.Regulator1 = IgnitionOn(VSX, 1);
         t.Regulator1.Temperature = 25;
         t.Regulator1.AlternatorTemperature = 37;
         t.Regulator1.AlternatorTemperatureValid = true;
         t.Regulator2.Temperature = -40;
         t.BatteryTemperature = 0;
         t.BatteryTemperatureValid = true;
       },
       {kVsx, "Igniton: ON    Charging Stage: BULK-ABSORB"},
       {},
       {{PortRegulatorTemp, true, true, 77},
        {PortAlternatorTemp, true, true, 99},
        {StarRegulatorTemp, false, false, -40},
        {BatteryTemp, true, true, 32}},
       {},
       TemperatureUnit::Fahrenheit},
      {"CurrentsAndPipeRates",
       [](TelemetryRecord& t) {
         // The load current is the sum of the alternator currents minus the battery current: 125 +
         // 135 − (−125) = 385. Each pipe's value is about a tenth of its current, 125 giving 12
         // and 385 giving 38, and the starboard alternator's value is negative.
         t.Regulator1 = IgnitionOn(VSX, 1);
         t.Regulator1.AlternatorCurrent = 125;
         t.Regulator1.AlternatorCurrentValid = true;
         t.Regulator2 = IgnitionOn(ZENA, 1);
         t.Regulator2.Side = 2;
         t.Regulator2.AlternatorCurrent = 135;
         t.Regulator2.AlternatorCurrentValid = true;
         t.BatteryCurrent = -125;
         t.BatteryCurrentValid = true;
       },
       {kVsx, "Igniton: ON    Charging Stage: BULK-ABSORB"},
       {kZena, "Igniton: ON", "Charging Stage: BULK-ABSORB", "Starboard side", "Regulator is the master"},
       {{PortAlternatorCurrent, true, true, 125},
        {StarAlternatorCurrent, true, true, 135},
        {BatteryCurrent, true, true, -125},
        {LoadCurrent, true, true, 385}},
       {{PipeId::PortAlternatorToBattery, {true, 12}},
        {PipeId::StarAlternatorToBattery, {true, -14}},
        {PipeId::BatteryToLoad, {true, 38}}}},
      {"BatteryDischargesIntoTheLoad",
       [](TelemetryRecord& t) {
         // A valid alternator current of 0 keeps the pipe running at 0. The battery's −18 A
         // becomes an 18 A load, shown on its pipe as 2.
         t.Regulator1 = IgnitionOn(ZENA, 1);
         t.Regulator1.AlternatorCurrentValid = true;
         t.BatteryCurrent = -18;
         t.BatteryCurrentValid = true;
       },
       {kZena, "Igniton: ON    Charging Stage: BULK-ABSORB", "Side not set", "Regulator is the master"},
       {},
       {{PortAlternatorCurrent, true, true, 0},
        {BatteryCurrent, true, true, -18},
        {LoadCurrent, true, true, 18}},
       {{PipeId::PortAlternatorToBattery, {true, 0}}, {PipeId::BatteryToLoad, {true, 2}}}},
      {"LoadNeedsAnAlternatorCurrent",
       [](TelemetryRecord& t) {
         // An alternator current that is not valid still enters the load sum, 57 − 46 = 11. It
         // leaves the alternator gauge and the load gauge not live and the alternator pipe not
         // running, while the battery-to-load pipe still runs.
         t.Regulator1 = IgnitionOn(VSX, 1);
         t.Regulator1.AlternatorCurrent = 57;
         t.BatteryCurrent = 46;
         t.BatteryCurrentValid = true;
       },
       {kVsx, "Igniton: ON    Charging Stage: BULK-ABSORB"},
       {},
       {{PortAlternatorCurrent, true, false, 57},
        {BatteryCurrent, true, true, 46},
        {LoadCurrent, true, false, 11}},
       {{PipeId::PortAlternatorToBattery, {false, 6}},
        {PipeId::StarAlternatorToBattery, {false, 0}},
        {PipeId::BatteryToLoad, {true, 1}}}},
  };
}

INSTANTIATE_TEST_SUITE_P(Telemetry, DisplayTickTest, testing::ValuesIn(TickCases()), CaseName<TickCase>);

// Keeps only the lowest width bits, most significant first. 0x1A5 is nine bits long, so width 8
// drops its top bit.
TEST(BinaryDigitsTest, WritesTheLowBitsMostSignificantFirst) {
  EXPECT_EQ(BinaryDigits(5, 8), "00000101");
  EXPECT_EQ(BinaryDigits(255, 8), "11111111");
  EXPECT_EQ(BinaryDigits(0, 8), "00000000");
  EXPECT_EQ(BinaryDigits(0x1A5, 8), "10100101");
  EXPECT_EQ(BinaryDigits(6, 3), "110");
}

}  // namespace
}  // namespace korva
