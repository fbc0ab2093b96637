/*
 * Checks the text that DataLogHeader and DataLogRow produce for a telemetry record: the fixed list
 * of 45 tab-separated column names, the row of an all-zero record, and which columns a change to
 * given fields alters. Each row is split on tabs and compared cell by cell with the all-zero row,
 * so a case only lists the columns it expects to differ. Regulator cases run once per regulator by
 * shifting their column numbers by 18. System cases cover columns 37 to 45. A last test checks
 * that the locale changes only the decimal separator.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "logging/data_log.h"

namespace korva {
namespace {

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// The locale defaults to US English, so decimals use a dot, as every expected text in the cases
// below assumes.
QStringList Columns(const TelemetryRecord& record, const QLocale& locale = kEnglish) {
  return DataLogRow(record, locale).split(u'\t');
}

// Column number (from 1) and its expected text.
using Expected = std::vector<std::pair<int, QString>>;

// Every column not named in `changed` must read as in a row of the all-zero record.
void ExpectRow(const QStringList& row, const Expected& changed) {
  // The baseline comes from the same DataLogRow under test, so this catches changes to other
  // columns but not a wrong zero text; the zero row itself is pinned by the RecordBeforeAnyLink
  // test.
  QStringList expected = Columns(TelemetryRecord{});
  // Column numbers count from 1, so 1 is subtracted; every column in `changed` must lie in 1..45.
  for (const auto& [column, text] : changed) expected[column - 1] = text;
  // An ASSERT in a void helper returns from the helper only, but it keeps the loop below from
  // indexing past a short row.
  ASSERT_EQ(row.size(), 45);
  for (int column = 1; column <= 45; ++column) {
    // Streaming the column number makes a failure say which of the 45 cells differs.
    EXPECT_EQ(row[column - 1], expected[column - 1]) << "column " << column;
  }
}

// The 45 names are 18 for regulator 1, the same 18 for regulator 2, then 9 system columns, joined
// by tabs with no trailing tab.
TEST(DataLogFormatTest, HeaderNamesTheColumnsInOrder) {
  EXPECT_EQ(DataLogHeader(),
            "Regulator 1\tReg 1 Voltage\tReg 1 Tach Comp\tReg 1 KTR Mode\tReg 1 Warning Fault\t"
            "Reg 1 Ignition\tReg 1 Critical Fault\tReg 1 Settings Fault\tReg 1 Slave Mode\tReg 1 RPM Fault\t"
            "Reg 1 Measured Field\tReg 1 Charging Stage\tReg 1 Engine RPM\tReg 1 Side\tReg 1 SOC\t"
            "Reg 1 Temperature\tReg 1 Alternator Current\tReg 1 Alternator Temperature\t"
            "Regulator 2\tReg 2 Voltage\tReg 2 Tach Comp\tReg 2 KTR Mode\tReg 2 Warning Fault\t"
            "Reg 2 Ignition\tReg 2 Critical Fault\tReg 2 Settings Fault\tReg 2 Slave Mode\tReg 2 RPM Fault\t"
            "Reg 2 Measured Field\tReg 2 Charging Stage\tReg 2 Engine RPM\tReg 2 Side\tReg 2 SOC\t"
            "Reg 2 Temperature\tReg 2 Alternator Current\tReg 2 Alternator Temperature\t"
            "FRS Active\tFRS Value\tSlave Field\tBattery Voltage\tBattery Temperature\tBattery Current\t"
            "Load Current\tBMS SOC\tBMS Status");
}

TEST(DataLogFormatTest, RecordBeforeAnyLinkReadsNotConnectedWhereverNothingIsKnown) {
  // A default regulator's 18 cells: model "Not connected", voltage and tach comp with one decimal,
  // every flag "False", stage 0 as "Warm-up", side 0 as "Undefined", and alternator current and
  // temperature as "Not connected" because their validity flags are false.
  const QString regulator =
      "Not connected\t0.0\t0.0\tFalse\tFalse\tFalse\tFalse\tFalse\tFalse\tFalse\t0\tWarm-up\t0\tUndefined\t"
      "0\t0\tNot connected\tNot connected";
  // Both regulators give the same 18 cells. The battery, load and BMS columns read "Not connected"
  // while their validity flags are false.
  EXPECT_EQ(DataLogRow(TelemetryRecord{}, kEnglish),
            regulator + "\t" + regulator +
                "\tFalse\t0\t0\tNot connected\tNot connected\tNot connected\tNot connected\tNot connected\t"
                "Not connected");
}

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
  // gtest builds each instance's name from this, so each case's name must be unique and made only
  // of letters, digits and underscores.
  return param.param.name;
}

struct RegulatorCase {
  const char* name;
  std::function<void(RegulatorState&)> change;
  Expected columns;  // numbered within the regulator's 18 columns
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const RegulatorCase& c, std::ostream* os) { *os << c.name; }

class RegulatorColumnsTest : public testing::TestWithParam<RegulatorCase> {};

// Each regulator's columns are checked on both regulators, with the other one left at zero.
TEST_P(RegulatorColumnsTest, WritesTheChangedColumnOnly) {
  // An offset of 18 moves an expected column from regulator 1's block (1..18) into regulator 2's
  // (19..36); for example, voltage column 2 becomes 20.
  for (int offset : {0, 18}) {
    SCOPED_TRACE(offset == 0 ? "regulator #1" : "regulator #2");
    TelemetryRecord record;
    // Only the chosen regulator changes and the other stays default, so ExpectRow also checks that
    // its 18 cells keep their zero text.
    GetParam().change(offset == 0 ? record.Regulator1 : record.Regulator2);
    Expected columns = GetParam().columns;
    for (auto& column : columns) column.first += offset;
    ExpectRow(Columns(record), columns);
  }
}

// An empty column list means the row must equal the all-zero row. Voltage is written with one
// decimal, so 14.35f gives "14.4" and 13.96f gives "14.0".
INSTANTIATE_TEST_SUITE_P(
    DataLogFormatTest, RegulatorColumnsTest,
    testing::Values(
        RegulatorCase{"Ktr", [](RegulatorState& r) { r.Connected = true; }, {{1, "KTR"}}},
        RegulatorCase{"Vsx",
                      [](RegulatorState& r) {
                        // Setting Connected turns the model cell from "Not connected" into the
                        // model's name; a connected default model reads "KTR".
                        r.Connected = true;
                        r.Model = RegulatorModel::VSX;
                      },
                      {{1, "VSX"}}},
        RegulatorCase{"Zena",
                      [](RegulatorState& r) {
                        r.Connected = true;
                        r.Model = RegulatorModel::ZENA;
                      },
                      {{1, "ZENA"}}},
        RegulatorCase{"AbsentKeepsItsReadings",
                      [](RegulatorState& r) {
                        // Without Connected, the model cell reads "Not connected" whatever the
                        // model, but readings such as engine RPM are still written.
                        r.Model = RegulatorModel::ZENA;
                        r.EngineRPM = 900;
                      },
                      {{1, "Not connected"}, {13, "900"}}},
        RegulatorCase{
            "VoltageRoundsTheFloatUp", [](RegulatorState& r) { r.Voltage = 14.35f; }, {{2, "14.4"}}},
        RegulatorCase{
            "VoltageRoundsToWholeVolts", [](RegulatorState& r) { r.Voltage = 13.96f; }, {{2, "14.0"}}},
        RegulatorCase{"TachComp", [](RegulatorState& r) { r.TachComp = 1; }, {{3, "1.0"}}},
        RegulatorCase{"KtrMode", [](RegulatorState& r) { r.KTRMode = true; }, {{4, "True"}}},
        RegulatorCase{"WarningFault", [](RegulatorState& r) { r.WarningFault = true; }, {{5, "True"}}},
        RegulatorCase{"Ignition", [](RegulatorState& r) { r.Ignition = true; }, {{6, "True"}}},
        RegulatorCase{"CriticalFault", [](RegulatorState& r) { r.CriticalFault = true; }, {{7, "True"}}},
        RegulatorCase{"SettingsFault", [](RegulatorState& r) { r.SettingsFault = true; }, {{8, "True"}}},
        RegulatorCase{"SlaveMode", [](RegulatorState& r) { r.SlaveMode = true; }, {{9, "True"}}},
        RegulatorCase{"RpmFault", [](RegulatorState& r) { r.RPMFault = true; }, {{10, "True"}}},
        RegulatorCase{"MeasuredField", [](RegulatorState& r) { r.MeasuredField = 55; }, {{11, "55"}}},
        RegulatorCase{"StageBulk", [](RegulatorState& r) { r.ChargingStage = 1; }, {{12, "Bulk/Absorp"}}},
        RegulatorCase{"StageFloat", [](RegulatorState& r) { r.ChargingStage = 2; }, {{12, "Float"}}},
        RegulatorCase{"StageUnknown", [](RegulatorState& r) { r.ChargingStage = 3; }, {{12, "Undefined"}}},
        RegulatorCase{"EngineRpm", [](RegulatorState& r) { r.EngineRPM = 1600; }, {{13, "1600"}}},
        RegulatorCase{"SidePort", [](RegulatorState& r) { r.Side = 1; }, {{14, "Port"}}},
        RegulatorCase{"SideStar", [](RegulatorState& r) { r.Side = 2; }, {{14, "Star"}}},
        RegulatorCase{"SideUnknown", [](RegulatorState& r) { r.Side = 3; }, {{14, "Undefined"}}},
        RegulatorCase{"Soc", [](RegulatorState& r) { r.SOC = 80; }, {{15, "80"}}},
        RegulatorCase{"TemperatureBelowZero", [](RegulatorState& r) { r.Temperature = -5; }, {{16, "-5"}}},
        RegulatorCase{"AlternatorCurrent",
                      [](RegulatorState& r) {
                        // The current is written only when its validity flag is set; the
                        // WithoutSensor case below shows that the value alone leaves the cell at
                        // its zero text.
                        r.AlternatorCurrent = 120;
                        r.AlternatorCurrentValid = true;
                      },
                      {{17, "120"}}},
        RegulatorCase{
            "AlternatorCurrentWithoutSensor", [](RegulatorState& r) { r.AlternatorCurrent = 120; }, {}},
        RegulatorCase{"AlternatorTemperature",
                      [](RegulatorState& r) {
                        r.AlternatorTemperature = 60;
                        r.AlternatorTemperatureValid = true;
                      },
                      {{18, "60"}}},
        RegulatorCase{"AlternatorTemperatureWithoutSensor",
                      [](RegulatorState& r) { r.AlternatorTemperature = 60; },
                      {}}),
    CaseName<RegulatorCase>);

struct SystemCase {
  const char* name;
  std::function<void(TelemetryRecord&)> change;
  // These column numbers count across the whole 45-column row, not within a block.
  Expected columns;
};

void PrintTo(const SystemCase& c, std::ostream* os) { *os << c.name; }

class SystemColumnsTest : public testing::TestWithParam<SystemCase> {};

TEST_P(SystemColumnsTest, WritesTheChangedColumnsOnly) {
  TelemetryRecord record;
  GetParam().change(record);
  ExpectRow(Columns(record), GetParam().columns);
}

INSTANTIATE_TEST_SUITE_P(
    DataLogFormatTest, SystemColumnsTest,
    testing::Values(
        SystemCase{"FrsActive", [](TelemetryRecord& rec) { rec.FRSActive = true; }, {{37, "True"}}},
        SystemCase{"FrsValue", [](TelemetryRecord& rec) { rec.FRSValue = 30; }, {{38, "30"}}},
        SystemCase{"SlaveFieldInTenths", [](TelemetryRecord& rec) { rec.SlaveField = 455; }, {{39, "455"}}},
        SystemCase{"BatteryVoltage",
                   [](TelemetryRecord& rec) {
                     // Battery voltage, temperature and current each need their own validity flag;
                     // without it the cell keeps its zero text.
                     rec.BatteryVoltage = 12.8f;
                     rec.BatteryVoltageValid = true;
                   },
                   {{40, "12.8"}}},
        SystemCase{
            "BatteryVoltageWithoutSensor", [](TelemetryRecord& rec) { rec.BatteryVoltage = 12.8f; }, {}},
        SystemCase{"BatteryTemperature",
                   [](TelemetryRecord& rec) {
                     rec.BatteryTemperature = -3;
                     rec.BatteryTemperatureValid = true;
                   },
                   {{41, "-3"}}},
        SystemCase{
            "BatteryTemperatureWithoutSensor", [](TelemetryRecord& rec) { rec.BatteryTemperature = -3; }, {}},
        SystemCase{"DischargingBatteryAddsToTheLoad",
                   [](TelemetryRecord& rec) {
                     // Load current is the alternator currents minus the battery current: 40 −
                     // (−12) = 52. The alternator's own validity flag is not set, yet its current
                     // still counts toward the load.
                     rec.Regulator1.AlternatorCurrent = 40;
                     rec.BatteryCurrent = -12;
                     rec.BatteryCurrentValid = true;
                   },
                   {{42, "-12"}, {43, "52"}}},
        SystemCase{"LoadUsesBothAlternators",
                   [](TelemetryRecord& rec) {
                     // Load current uses both regulators' alternator currents: 40 + 30 − 25 = 45.
                     rec.Regulator1.AlternatorCurrent = 40;
                     rec.Regulator2.AlternatorCurrent = 30;
                     rec.BatteryCurrent = 25;
                     rec.BatteryCurrentValid = true;
                   },
                   {{42, "25"}, {43, "45"}}},
        SystemCase{"BatteryCurrentWithoutSensor",
                   [](TelemetryRecord& rec) {
                     // Without BatteryCurrentValid, both the battery current and load cells keep
                     // their zero text, even though an alternator current is set.
                     rec.Regulator1.AlternatorCurrent = 40;
                     rec.BatteryCurrent = -12;
                   },
                   {}},
        SystemCase{"Bms",
                   [](TelemetryRecord& rec) {
                     // BMS SOC and BMS status share the single BMSValid flag.
                     rec.BMSSOC = 90;
                     rec.BMSStatus = 5;
                     rec.BMSValid = true;
                   },
                   {{44, "90"}, {45, "5"}}},
        SystemCase{"BmsWithoutLink",
                   [](TelemetryRecord& rec) {
                     rec.BMSSOC = 90;
                     rec.BMSStatus = 5;
                   },
                   {}}),
    CaseName<SystemCase>);

// Only the decimal separator follows the locale: no grouping, no locale minus sign.
TEST(DataLogFormatTest, LocaleGivesOnlyTheDecimalSeparator) {
  // The values cover a decimal, a whole number large enough for a group separator, and a negative
  // whole number.
  TelemetryRecord record;
  record.Regulator1.Voltage = 14.35f;
  record.Regulator1.EngineRPM = 1600;
  record.BatteryCurrent = -12;
  record.BatteryCurrentValid = true;
  const struct {
    QLocale locale;
    const char* voltage;
  } cases[] = {{kEnglish, "14.4"},
               {QLocale(QLocale::German, QLocale::Germany), "14,4"},
               {QLocale(QLocale::Swedish, QLocale::Sweden), "14,4"}};
  for (const auto& [locale, voltage] : cases) {
    SCOPED_TRACE(locale.name().toStdString());
    const QStringList row = Columns(record, locale);
    // Index 1 is column 2, Reg 1 Voltage. German and Swedish both give a comma here.
    EXPECT_EQ(row[1], voltage);
    // Index 12 is column 13, Reg 1 Engine RPM, which is written without grouping in every locale.
    EXPECT_EQ(row[12], "1600");
    // Index 41 is column 42, Battery Current, whose minus sign stays ASCII in every locale.
    EXPECT_EQ(row[41], "-12");
  }
}

}  // namespace
}  // namespace korva
