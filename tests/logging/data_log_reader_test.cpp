/*
 * Checks ReadDataLog, which parses data log text back into sessions of samples. The input is built
 * from DataLogHeader and DataLogRow output and fed in through a QBuffer, a file path or a device.
 * Each header line opens a session, and the rows after it become samples with a time offset; when
 * the header starts with a Time column, each sample also gets a local date-time. Lines that cannot
 * be parsed are skipped and counted, and the first few are reported with their line number and
 * fault. Status separates empty, foreign, unreadable and cancelled input from a successful read.
 * The options supply a progress callback that is called per block and a stop token.
 */
#include "logging/data_log_reader.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "logging/data_log.h"

namespace korva {
namespace {

using namespace std::chrono_literals;

const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// Builds each line the way the writer does: CR LF at the end, encoded in the local 8-bit encoding.
QByteArray Line(const QString& text) { return (text + "\r\n").toLocal8Bit(); }
QByteArray HeaderLine() { return Line(DataLogHeader()); }
QByteArray RowLine(const TelemetryRecord& record, const QLocale& locale = kEnglish) {
  return Line(DataLogRow(record, locale));
}

// The bytes are taken by value so the QBuffer can point at a local array that lives for the whole
// read.
DataLogContents Read(QByteArray bytes, const DataLogReadOptions& options = {}) {
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return ReadDataLog(buffer, options);
}

template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
  return param.param.name;
}

// Two regulators charging, every sensor measured: the record most columns of a row differ from zero in.
TelemetryRecord TwinCharging() {
  TelemetryRecord t;
  // Designated initializers must name the fields in their declaration order; any field left out
  // takes its default.
  t.Regulator1 = {.Model = RegulatorModel::ZENA,
                  .Voltage = 14.4f,
                  .TachComp = 1.5f,
                  .Connected = true,
                  .Ignition = true,
                  .MeasuredField = 55,
                  .ChargingStage = 1,
                  .EngineRPM = 1600,
                  .Side = 1,
                  .SOC = 80,
                  .Temperature = 35,
                  .AlternatorCurrent = 120,
                  .AlternatorTemperature = 60,
                  .AlternatorTemperatureValid = true,
                  .AlternatorCurrentValid = true};
  t.Regulator2 = {.Model = RegulatorModel::VSX,
                  .Voltage = 14.2f,
                  .TachComp = 0.5f,
                  .Connected = true,
                  .Ignition = true,
                  .SlaveMode = true,
                  .MeasuredField = 40,
                  .ChargingStage = 2,
                  .EngineRPM = 1580,
                  .Side = 2,
                  .SOC = 78,
                  .Temperature = -4,
                  .AlternatorCurrent = 95,
                  .AlternatorTemperature = 58,
                  .AlternatorTemperatureValid = true,
                  .AlternatorCurrentValid = true};
  t.FRSActive = true;
  t.FRSValue = 30;
  t.SlaveField = 455;
  t.BatteryVoltage = 13.8f;
  t.BatteryTemperature = -3;
  t.BatteryCurrent = -12;
  t.BMSSOC = 90;
  t.BMSStatus = 5;
  // All four validity flags are set, so every battery, load and BMS cell holds a number rather
  // than "Not connected".
  t.BatteryTemperatureValid = t.BatteryVoltageValid = t.BatteryCurrentValid = t.BMSValid = true;
  return t;
}

// The record as a row holds it: no busy or auxiliary flag, no model of an absent regulator, nothing
// behind a false validity flag, and side 3 written as side 0's "Undefined".
TelemetryRecord AsLogged(TelemetryRecord t) {
  for (RegulatorState* r : {&t.Regulator1, &t.Regulator2}) {
    r->SettingsBusy = r->AuxStatus = false;
    // An absent regulator's model cell reads "Not connected", which the reader turns back into the
    // default model, KTR.
    if (!r->Connected) r->Model = RegulatorModel::KTR;
    if (!r->AlternatorCurrentValid) r->AlternatorCurrent = 0;
    if (!r->AlternatorTemperatureValid) r->AlternatorTemperature = 0;
    // Sides 3 and 0 are both written as "Undefined", so the reader cannot tell them apart and
    // gives 0.
    if (r->Side == 3) r->Side = 0;
  }
  if (!t.BatteryVoltageValid) t.BatteryVoltage = 0;
  if (!t.BatteryTemperatureValid) t.BatteryTemperature = 0;
  if (!t.BatteryCurrentValid) t.BatteryCurrent = 0;
  if (!t.BMSValid) t.BMSSOC = t.BMSStatus = 0;
  return t;
}

struct RoundTripCase {
  const char* name;
  std::function<void(TelemetryRecord&)> change;  // of TwinCharging()
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

// The writer works the load current out of alternator currents the row may not show, so the record read
// back cannot always write it again; the sample keeps it instead.
QStringList WithoutLoadCurrent(const QString& row) {
  QStringList cells = row.split(u'\t');
  // Index 42 is column 43, Load Current.
  cells.removeAt(42);
  return cells;
}

class RoundTripTest : public testing::TestWithParam<RoundTripCase> {};

// Every value of these records has an exact one-decimal text, so the fields come back equal.
TEST_P(RoundTripTest, ReadsBackWhatTheWriterWrote) {
  TelemetryRecord record = TwinCharging();
  GetParam().change(record);
  for (const QLocale& locale : {kEnglish, kGerman}) {
    SCOPED_TRACE(locale.name().toStdString());
    // Two identical rows under one header check that every row in a session is parsed the same
    // way, not just the first.
    const DataLogContents contents = Read(HeaderLine() + RowLine(record, locale) + RowLine(record, locale));
    ASSERT_EQ(contents.Status, DataLogReadStatus::Read);
    ASSERT_EQ(contents.Sessions.size(), 1u);
    ASSERT_EQ(contents.Sessions[0].Samples.size(), 2u);
    EXPECT_EQ(contents.RowsRead, 2);
    EXPECT_EQ(contents.RowsSkipped, 0);
    for (const DataLogSample& sample : contents.Sessions[0].Samples) {
      EXPECT_EQ(sample.Record, AsLogged(record));
      // When battery current is not valid, the load cell reads "Not connected" and the sample's
      // LoadCurrent is 0.
      EXPECT_EQ(sample.LoadCurrent, record.BatteryCurrentValid ? LoadCurrent(record) : 0);
      // Writing the record that was read back must give the original row, apart from the load
      // cell, so no written field is lost on the way through the reader.
      EXPECT_EQ(WithoutLoadCurrent(DataLogRow(sample.Record, locale)),
                WithoutLoadCurrent(DataLogRow(record, locale)));
    }
  }
}

// Each case modifies TwinCharging() before it is written and read back in both locales.
INSTANTIATE_TEST_SUITE_P(
    DataLogReaderTest, RoundTripTest,
    testing::Values(RoundTripCase{"TwinCharging", [](TelemetryRecord&) {}},
                    RoundTripCase{"NothingKnown", [](TelemetryRecord& rec) { rec = TelemetryRecord{}; }},
                    RoundTripCase{"NoSensorMeasuredKeepsNoValue",
                                  [](TelemetryRecord& rec) { ClearValidity(rec); }},
                    RoundTripCase{"AbsentRegulatorKeepsItsReadingsButNotItsModel",
                                  [](TelemetryRecord& rec) { rec.Regulator2.Connected = false; }},
                    RoundTripCase{"KtrAlone",
                                  [](TelemetryRecord& rec) {
                                    rec.Regulator1.Model = RegulatorModel::KTR;
                                    rec.Regulator2 = RegulatorState{};
                                  }},
                    RoundTripCase{"EveryFlagSet",
                                  [](TelemetryRecord& rec) {
                                    for (RegulatorState* r : {&rec.Regulator1, &rec.Regulator2}) {
                                      // SettingsBusy and AuxStatus are set here but never written;
                                      // AsLogged clears them before the comparison.
                                      r->KTRMode = r->WarningFault = r->Ignition = r->CriticalFault =
                                          r->SettingsFault = r->SlaveMode = r->SettingsBusy = r->AuxStatus =
                                              r->RPMFault = true;
                                    }
                                  }},
                    RoundTripCase{"UndefinedStageAndSides",
                                  [](TelemetryRecord& rec) {
                                    // Stage 3 reads back as 3, since AsLogged leaves it unchanged,
                                    // while sides 3 and 0 both read back as 0.
                                    rec.Regulator1.ChargingStage = 3;
                                    rec.Regulator1.Side = 3;
                                    rec.Regulator2.Side = 0;
                                  }},
                    RoundTripCase{"WarmUp", [](TelemetryRecord& rec) { rec.Regulator1.ChargingStage = 0; }},
                    RoundTripCase{"ExtremeWholeNumbers",
                                  [](TelemetryRecord& rec) {
                                    // Whole-number cells must parse across the full signed 32-bit
                                    // range; one past the top, as in the WholeBeyond32Bits case
                                    // below, is a bad value.
                                    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
                                    constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
                                    rec.Regulator1.MeasuredField = kLeast;
                                    rec.Regulator1.EngineRPM = kMost;
                                    rec.Regulator1.AlternatorCurrent = rec.Regulator2.AlternatorCurrent =
                                        kMost;
                                    rec.BatteryCurrent = kLeast;
                                    rec.BMSStatus = kMost;
                                  }},
                    RoundTripCase{"NegativeAndSmallDecimals",
                                  [](TelemetryRecord& rec) {
                                    // A negative value and values below one each have an exact
                                    // one-decimal text, so the fields compare equal after the
                                    // round trip.
                                    rec.Regulator1.Voltage = -0.5f;
                                    rec.Regulator2.TachComp = -12.3f;
                                    rec.BatteryVoltage = 0.1f;
                                  }},
                    RoundTripCase{"LoadOfAlternatorsTheRowDoesNotShow",
                                  [](TelemetryRecord& rec) {
                                    // The alternator current cells read "Not connected", but the
                                    // load cell still includes those currents, so only the
                                    // sample's LoadCurrent carries that total.
                                    rec.Regulator1.AlternatorCurrentValid = false;
                                    rec.Regulator2.AlternatorCurrentValid = false;
                                  }},
                    RoundTripCase{"BmsWithoutLink", [](TelemetryRecord& rec) { rec.BMSValid = false; }},
                    RoundTripCase{"BatteryCurrentWithoutSensor",
                                  [](TelemetryRecord& rec) { rec.BatteryCurrentValid = false; }}),
    CaseName<RoundTripCase>);

TEST(DataLogReaderTest, AValueComesBackAsTheOneDecimalTheRowShows) {
  TelemetryRecord record;
  record.Regulator1.Voltage = 13.96f;
  const DataLogContents contents = Read(HeaderLine() + RowLine(record));
  ASSERT_EQ(contents.RowsRead, 1);
  // 13.96f is written as "14.0", so the record read back holds 14.0f, the value of the text rather
  // than the original float.
  EXPECT_EQ(contents.Sessions[0].Samples[0].Record.Regulator1.Voltage, 14.0f);
}

TEST(DataLogReaderTest, RowsOfEitherSeparatorShareAFile) {
  const TelemetryRecord record = TwinCharging();
  // German rows use a decimal comma and English rows a dot. The reader accepts either on each row,
  // so a file whose locale changed between runs still reads.
  const DataLogContents contents =
      Read(HeaderLine() + RowLine(record, kGerman) + RowLine(record, kEnglish) + RowLine(record, kGerman));
  ASSERT_EQ(contents.RowsRead, 3);
  for (const DataLogSample& sample : contents.Sessions[0].Samples) {
    EXPECT_EQ(sample.Record.Regulator1.Voltage, 14.4f);
    EXPECT_EQ(sample.Record.BatteryVoltage, 13.8f);
  }
}

// Two starts of logging; the file ends inside a row, as after a crash mid-write.
TEST(DataLogReaderTest, FixtureWithTwoStartsAndACutRow) {
  const DataLogContents contents =
      ReadDataLog(QStringLiteral(KORVA_LOGGING_FIXTURES "/two_starts_cut_short.txt"));
  ASSERT_EQ(contents.Status, DataLogReadStatus::Read);
  ASSERT_EQ(contents.Sessions.size(), 2u);
  const DataLogSession& first = contents.Sessions[0];
  const DataLogSession& second = contents.Sessions[1];
  EXPECT_EQ(first.HeaderLine, 1);
  EXPECT_EQ(second.HeaderLine, 4);
  EXPECT_FALSE(first.Timed);
  ASSERT_EQ(first.Samples.size(), 2u);
  ASSERT_EQ(second.Samples.size(), 1u);
  EXPECT_EQ(first.Samples[0].Record, TelemetryRecord{});
  // Untimed rows are 4 s apart, counted from their header, so each session's first row is at 4 s
  // and its second at 8 s.
  EXPECT_EQ(first.Samples[0].Offset, 4s);
  EXPECT_EQ(first.Samples[1].Offset, 8s);
  EXPECT_EQ(second.Samples[0].Offset, 4s);
  EXPECT_FALSE(first.Samples[0].Time.isValid());
  for (const DataLogSample* charging : {&first.Samples[1], &second.Samples[0]}) {
    EXPECT_EQ(charging->Record.Regulator1.Model, RegulatorModel::ZENA);
    EXPECT_EQ(charging->Record.Regulator1.Voltage, 14.4f);
    EXPECT_EQ(charging->Record.BatteryVoltage, 13.8f);
    EXPECT_FALSE(charging->Record.Regulator2.Connected);
    EXPECT_EQ(charging->LoadCurrent, 132);
  }
  EXPECT_EQ(contents.RowsRead, 3);
  EXPECT_EQ(contents.RowsSkipped, 1);
  ASSERT_EQ(contents.BadLines.size(), 1u);
  EXPECT_EQ(contents.BadLines[0].Line, 6);
  // The last line has no line end, so it is reported as Truncated, counted as skipped, and not
  // parsed.
  EXPECT_EQ(contents.BadLines[0].Fault, DataLogLineFault::Truncated);
}

// Puts a time cell in front of the row's 45 cells, matching a header that starts with "Time".
QByteArray TimedLine(const char* time, const TelemetryRecord& record) {
  return Line(QString::fromLatin1(time) + u'\t' + DataLogRow(record, kEnglish));
}

TEST(DataLogReaderTest, RowsWithATimeColumnCarryTheirTime) {
  const TelemetryRecord record = TwinCharging();
  // One untimed session comes first; the header with "Time" in front of the usual names then opens
  // a timed session.
  const DataLogContents contents =
      Read(HeaderLine() + RowLine(record) + Line("Time\t" + DataLogHeader()) +
           TimedLine("2026-06-01T10:00:04", record) + TimedLine("2026-06-01T10:00:08.500", record));
  ASSERT_EQ(contents.Status, DataLogReadStatus::Read);
  ASSERT_EQ(contents.Sessions.size(), 2u);
  EXPECT_FALSE(contents.Sessions[0].Timed);
  EXPECT_FALSE(contents.Sessions[0].Samples[0].Time.isValid());
  const DataLogSession& timed = contents.Sessions[1];
  EXPECT_TRUE(timed.Timed);
  ASSERT_EQ(timed.Samples.size(), 2u);
  const QDate day(2026, 6, 1);
  EXPECT_EQ(timed.Samples[0].Time, QDateTime(day, QTime(10, 0, 4)));
  // Fractional seconds are kept to the millisecond.
  EXPECT_EQ(timed.Samples[1].Time, QDateTime(day, QTime(10, 0, 8, 500)));
  // Local time as written, with neither "Z" nor an offset.
  EXPECT_EQ(timed.Samples[0].Time.toString(Qt::ISODate), "2026-06-01T10:00:04");
  // The offset still counts 4 s per row in a timed session, independent of the times in the rows.
  EXPECT_EQ(timed.Samples[1].Offset, 8s);
  EXPECT_EQ(timed.Samples[1].Record, AsLogged(record));
}

TEST(DataLogReaderTest, ATimedRowWithoutATimeIsBad) {
  const DataLogContents contents =
      Read(Line("Time\t" + DataLogHeader()) + TimedLine("2026-06-01 at ten", TwinCharging()) +
           RowLine(TwinCharging()));
  // The time text is not ISO, so that row is a Value fault naming "Time". The untimed row after it
  // has 45 fields where the timed header expects 46, so it is a FieldCount fault.
  EXPECT_EQ(contents.RowsRead, 0);
  ASSERT_EQ(contents.BadLines.size(), 2u);
  EXPECT_EQ(contents.BadLines[0].Fault, DataLogLineFault::Value);
  EXPECT_EQ(contents.BadLines[0].Column, "Time");
  EXPECT_EQ(contents.BadLines[1].Fault, DataLogLineFault::FieldCount);
  EXPECT_EQ(contents.BadLines[1].Fields, 45);
}

struct BadLineCase {
  const char* name;
  std::function<void(QStringList&)> spoil;  // the cells of TwinCharging()'s row
  DataLogLineFault fault;
  QString column;  // for Value
  qint64 fields;   // for FieldCount
};

void PrintTo(const BadLineCase& c, std::ostream* os) { *os << c.name; }

class BadLineTest : public testing::TestWithParam<BadLineCase> {};

// The bad line between two good rows: skipped, reported with its number, and the rows around it kept
// in their places.
TEST_P(BadLineTest, IsSkippedAndReported) {
  // The cells of a valid row, which each case then changes into one bad line.
  QStringList cells = DataLogRow(TwinCharging(), kEnglish).split(u'\t');
  GetParam().spoil(cells);
  const DataLogContents contents =
      Read(HeaderLine() + RowLine(TwinCharging()) + Line(cells.join(u'\t')) + RowLine(TwinCharging()));
  ASSERT_EQ(contents.Status, DataLogReadStatus::Read);
  EXPECT_EQ(contents.RowsRead, 2);
  EXPECT_EQ(contents.RowsSkipped, 1);
  ASSERT_EQ(contents.BadLines.size(), 1u);
  const DataLogBadLine& bad = contents.BadLines[0];
  EXPECT_EQ(bad.Line, 3);
  EXPECT_EQ(bad.Fault, GetParam().fault);
  EXPECT_EQ(bad.Column, GetParam().column);
  EXPECT_EQ(bad.Fields, GetParam().fields);
  ASSERT_EQ(contents.Sessions[0].Samples.size(), 2u);
  // The skipped line keeps its 4 s slot, so the row after it is at 12 s, not 8 s.
  EXPECT_EQ(contents.Sessions[0].Samples[1].Offset, 12s);
}

BadLineCase Cell(const char* name, int column, const char* text, const char* columnName) {
  // The lambda captures the column and the literal's pointer by value; the pointer stays valid
  // because string literals have static storage.
  return {name, [=](QStringList& cells) { cells[column - 1] = QString::fromLatin1(text); },
          DataLogLineFault::Value, QString::fromLatin1(columnName), 0};
}

BadLineCase Count(const char* name, std::function<void(QStringList&)> spoil, qint64 fields) {
  // FieldCount cases name no column, and their field count is what the reader must report.
  return {name, std::move(spoil), DataLogLineFault::FieldCount, {}, fields};
}

// Splitting an empty line on tab gives one empty cell, hence 1 field. A header with a different
// layout is treated as a row, so it counts its 44 names as fields.
INSTANTIATE_TEST_SUITE_P(
    DataLogReaderTest, BadLineTest,
    testing::Values(
        Count(
            "FieldMissing", [](QStringList& c) { c.removeLast(); }, 44),
        Count(
            "FieldTooMany", [](QStringList& c) { c << "0"; }, 46),
        Count(
            "EmptyLine", [](QStringList& c) { c = QStringList{""}; }, 1),
        Count(
            "TimeInAnUntimedSession", [](QStringList& c) { c.prepend("2026-06-01T10:00:00"); }, 46),
        Count(
            "HeaderOfAnotherLayout", [](QStringList& c) { c = DataLogHeader().split(u'\t').mid(1); }, 44),
        Cell("VoltageNotANumber", 2, "14.x", "Reg 1 Voltage"),
        Cell("VoltageWithGrouping", 2, "1,234.5", "Reg 1 Voltage"),
        Cell("VoltageInExponentForm", 21, "1e1", "Reg 2 Tach Comp"),
        Cell("EmptyCell", 2, "", "Reg 1 Voltage"), Cell("FlagNotAsWritten", 4, "true", "Reg 1 KTR Mode"),
        Cell("FlagAsNumber", 37, "1", "FRS Active"), Cell("UnknownModel", 19, "XKT", "Regulator 2"),
        Cell("UnknownStage", 12, "Boost", "Reg 1 Charging Stage"),
        Cell("UnknownSide", 32, "Aft", "Reg 2 Side"),
        Cell("WholeWithDecimals", 13, "1600.0", "Reg 1 Engine RPM"),
        Cell("WholeWithDecimalComma", 38, "30,0", "FRS Value"),
        Cell("WholeBeyond32Bits", 15, "2147483648", "Reg 1 SOC"),
        Cell("WholeWithPlusSign", 16, "+35", "Reg 1 Temperature"),
        Cell("WholeWithSpace", 39, " 455", "Slave Field"),
        Cell("NotConnectedMisspelt", 17, "Not Connected", "Reg 1 Alternator Current"),
        Cell("BatteryVoltageNotANumber", 40, "n/a", "Battery Voltage"),
        Cell("LoadWithoutItsBatteryCurrent", 43, "Not connected", "Load Current"),
        BadLineCase{"BatteryCurrentWithoutItsLoad", [](QStringList& c) { c[41] = "Not connected"; },
                    DataLogLineFault::Value, "Load Current", 0},
        Cell("BmsStatusWithoutItsSoc", 45, "Not connected", "BMS Status"),
        BadLineCase{"FirstOfTwoBadCellsNamed",
                    [](QStringList& c) {
                      // Column 30 is spoilt before column 2 in the code, yet Reg 1 Voltage is
                      // reported: the reader names the first bad cell in row order.
                      c[29] = "Boost";
                      c[1] = "x";
                    },
                    DataLogLineFault::Value, "Reg 1 Voltage", 0}),
    CaseName<BadLineCase>);

TEST(DataLogReaderTest, EveryBadLineIsCountedButOnlyTheFirstAreReported) {
  QByteArray bytes = HeaderLine();
  for (int line = 0; line < 15; ++line) bytes += "garbage\r\n";
  bytes += RowLine(TwinCharging());
  const DataLogContents contents = Read(bytes);
  EXPECT_EQ(contents.RowsSkipped, 15);
  EXPECT_EQ(contents.RowsRead, 1);
  ASSERT_EQ(contents.BadLines.size(), kReportedBadLines);
  EXPECT_EQ(contents.BadLines.front().Line, 2);
  EXPECT_EQ(contents.BadLines.back().Line, 11);
}

TEST(DataLogReaderTest, BadLinesAreToldWithTheirNumbers) {
  // Each fault has its own sentence, prefixed with the line number.
  EXPECT_EQ(DataLogBadLineText({7, DataLogLineFault::Truncated, 0, {}}),
            "Line 7: cut short, without its line end");
  EXPECT_EQ(DataLogBadLineText({12, DataLogLineFault::FieldCount, 44, {}}),
            "Line 12: 44 fields, not as many as its header's");
  EXPECT_EQ(DataLogBadLineText({9, DataLogLineFault::Value, 0, "Reg 1 Voltage"}),
            "Line 9: \"Reg 1 Voltage\" holds no readable value");
}

TEST(DataLogReaderTest, EmptyFileIsToldSo) {
  const DataLogContents contents = Read({});
  // Zero bytes give Empty, which is separate from NotADataLog.
  EXPECT_EQ(contents.Status, DataLogReadStatus::Empty);
  EXPECT_TRUE(contents.Sessions.empty());
  EXPECT_EQ(contents.RowsRead, 0);
  EXPECT_EQ(contents.RowsSkipped, 0);
}

TEST(DataLogReaderTest, HeaderAloneIsASessionWithoutRows) {
  // A header with no rows after it still opens one session, and that session is empty.
  const DataLogContents contents = Read(HeaderLine());
  EXPECT_EQ(contents.Status, DataLogReadStatus::Read);
  ASSERT_EQ(contents.Sessions.size(), 1u);
  EXPECT_TRUE(contents.Sessions[0].Samples.empty());
  EXPECT_TRUE(contents.BadLines.empty());
}

TEST(DataLogReaderTest, LineEndsOfCrLfOrLfAloneReadTheSame) {
  const QByteArray crlf = HeaderLine() + RowLine(TwinCharging()) + RowLine(TelemetryRecord{});
  QByteArray lf = crlf;
  // Each CR LF becomes a lone LF.
  lf.replace("\r\n", "\n");
  const DataLogContents fromCrLf = Read(crlf);
  const DataLogContents fromLf = Read(lf);
  ASSERT_EQ(fromCrLf.RowsRead, 2);
  ASSERT_EQ(fromLf.RowsRead, 2);
  EXPECT_EQ(fromLf.RowsSkipped, 0);
  for (std::size_t row = 0; row < 2; ++row) {
    EXPECT_EQ(fromLf.Sessions[0].Samples[row].Record, fromCrLf.Sessions[0].Samples[row].Record);
  }
  // BMS Status is the last cell on the line, so reading it as 5 shows that the CR is not left
  // attached to it.
  EXPECT_EQ(fromCrLf.Sessions[0].Samples[0].Record.BMSStatus, 5);
}

struct NotALogCase {
  const char* name;
  QByteArray bytes;
};

void PrintTo(const NotALogCase& c, std::ostream* os) { *os << c.name; }

class NotALogTest : public testing::TestWithParam<NotALogCase> {};

TEST_P(NotALogTest, IsToldSoAndNothingIsRead) {
  const DataLogContents contents = Read(GetParam().bytes);
  // A rejected input leaves no sessions and no rows, not a partial read.
  EXPECT_EQ(contents.Status, DataLogReadStatus::NotADataLog);
  EXPECT_TRUE(contents.Sessions.empty());
  EXPECT_EQ(contents.RowsRead, 0);
}

QByteArray Binary() {
  QByteArray bytes;
  // Fills 4096 bytes with a fixed formula, so the input is the same on every run.
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919) % 256);
  return bytes;
}

// The first line of a log must be its complete header: rows before the header, a header without a
// line end, or a blank first line are all rejected.
INSTANTIATE_TEST_SUITE_P(DataLogReaderTest, NotALogTest,
                         testing::Values(NotALogCase{"BinaryGarbage", Binary()},
                                         NotALogCase{"AnotherTable", "Time,Voltage\r\n12:00,14.2\r\n"},
                                         NotALogCase{"RowsWithoutTheirHeader",
                                                     RowLine(TwinCharging()) + HeaderLine()},
                                         NotALogCase{"HeaderCutShort", DataLogHeader().toLocal8Bit()},
                                         NotALogCase{"BlankFirstLine", "\r\n" + HeaderLine()}),
                         CaseName<NotALogCase>);

// A large file without a line end is given up at its first block, not read to its end.
TEST(DataLogReaderTest, GarbageIsGivenUpAtTheFirstBlock) {
  int blocks = 0;
  const DataLogContents contents =
      Read(QByteArray(8 << 20, 'x'), {.Progress = [&](qint64, qint64) { ++blocks; }, .Stop = {}});
  EXPECT_EQ(contents.Status, DataLogReadStatus::NotADataLog);
  EXPECT_EQ(blocks, 0);
}

TEST(DataLogReaderTest, AFileThatCannotBeOpenedSaysWhy) {
  QTemporaryDir dir;
  const QString path = dir.filePath("missing.txt");
  const DataLogContents contents = ReadDataLog(path);
  EXPECT_EQ(contents.Status, DataLogReadStatus::CannotRead);
  // The system's reason for the failure follows the CR, and its wording is not fixed, so the test
  // only checks that some text comes after the CR.
  EXPECT_TRUE(contents.ErrorText.startsWith("Could not open the data log " + path + "\r"))
      << contents.ErrorText.toStdString();
  EXPECT_GT(contents.ErrorText.size(), ("Could not open the data log " + path + "\r").size());
}

// A device whose reads fail, as a file's on a share that went away do.
class FailingDevice : public QIODevice {
 protected:
  qint64 readData(char*, qint64) override {
    // ReadDataLog places this error string after a CR in its ErrorText.
    setErrorString("Input/output error");
    return -1;
  }
  qint64 writeData(const char*, qint64) override { return -1; }
};

TEST(DataLogReaderTest, AReadThatFailsSaysWhy) {
  FailingDevice device;
  // Unbuffered makes every read go straight to readData, instead of through QIODevice's own
  // buffer.
  ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
  const DataLogContents contents = ReadDataLog(device);
  EXPECT_EQ(contents.Status, DataLogReadStatus::CannotRead);
  EXPECT_EQ(contents.ErrorText, "Could not read the data log\rInput/output error");
}

// Some megabytes of rows, several blocks' worth.
QByteArray LargeLog(int rows) {
  QByteArray bytes = HeaderLine();
  for (int row = 0; row < rows; ++row) bytes += RowLine(TwinCharging());
  return bytes;
}

TEST(DataLogReaderTest, ProgressRisesToTheFileSize) {
  // 12,000 rows span several blocks, which is enough for at least three progress reports.
  const QByteArray bytes = LargeLog(12'000);
  std::vector<std::pair<qint64, qint64>> reports;
  const DataLogContents contents = Read(
      bytes, {.Progress = [&](qint64 done, qint64 total) { reports.emplace_back(done, total); }, .Stop = {}});
  EXPECT_EQ(contents.RowsRead, 12'000);
  EXPECT_EQ(contents.RowsSkipped, 0);
  ASSERT_GE(reports.size(), 3u);
  // The bytes done strictly rise from report to report, and the last report gives the full size as
  // both done and total.
  for (std::size_t i = 1; i < reports.size(); ++i) EXPECT_GT(reports[i].first, reports[i - 1].first);
  EXPECT_EQ(reports.back().first, bytes.size());
  EXPECT_EQ(reports.back().second, bytes.size());
}

TEST(DataLogReaderTest, AStopEndsTheReadAtTheNextBlock) {
  std::stop_source stop;
  int blocks = 0;
  const DataLogContents contents = Read(LargeLog(12'000), {.Progress =
                                                               [&](qint64, qint64) {
                                                                 ++blocks;
                                                                 // Stop is requested during the first progress
                                                                 // report. The reader checks the token before reading
                                                                 // the next block, so exactly one block is read.
                                                                 stop.request_stop();
                                                               },
                                                           .Stop = stop.get_token()});
  EXPECT_EQ(contents.Status, DataLogReadStatus::Cancelled);
  EXPECT_EQ(blocks, 1);
  EXPECT_GT(contents.RowsRead, 0);
  // Only the rows of the first block are read: more than none, fewer than all.
  EXPECT_LT(contents.RowsRead, 12'000);
}

}  // namespace
}  // namespace korva
