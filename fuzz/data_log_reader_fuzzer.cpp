// Any bytes read as a data log: every line is accounted for as a header, a row read or a row skipped,
// only the first bad lines keep their reasons, and a row's "Not connected" cells are exactly the values
// it reads back as not measured.
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "fuzz/fuzz_check.h"
#include "logging/data_log.h"
#include "logging/data_log_reader.h"

namespace {

using korva::DataLogContents;
using korva::DataLogSample;

// A validity flag of a read row and the column whose cell says "Not connected" when it is false.
using Flag = bool (*)(const DataLogSample&);
struct GuardedColumn {
  const char* Name;
  Flag Valid;
};

constexpr std::array kGuardedColumns{
    GuardedColumn{"Regulator 1", [](const DataLogSample& s) { return s.Record.Regulator1.Connected; }},
    GuardedColumn{"Reg 1 Alternator Current",
                  [](const DataLogSample& s) { return s.Record.Regulator1.AlternatorCurrentValid; }},
    GuardedColumn{"Reg 1 Alternator Temperature",
                  [](const DataLogSample& s) { return s.Record.Regulator1.AlternatorTemperatureValid; }},
    GuardedColumn{"Regulator 2", [](const DataLogSample& s) { return s.Record.Regulator2.Connected; }},
    GuardedColumn{"Reg 2 Alternator Current",
                  [](const DataLogSample& s) { return s.Record.Regulator2.AlternatorCurrentValid; }},
    GuardedColumn{"Reg 2 Alternator Temperature",
                  [](const DataLogSample& s) { return s.Record.Regulator2.AlternatorTemperatureValid; }},
    GuardedColumn{"Battery Voltage", [](const DataLogSample& s) { return s.Record.BatteryVoltageValid; }},
    GuardedColumn{"Battery Temperature",
                  [](const DataLogSample& s) { return s.Record.BatteryTemperatureValid; }},
    GuardedColumn{"Battery Current", [](const DataLogSample& s) { return s.Record.BatteryCurrentValid; }},
    GuardedColumn{"Load Current", [](const DataLogSample& s) { return s.Record.BatteryCurrentValid; }},
    GuardedColumn{"BMS SOC", [](const DataLogSample& s) { return s.Record.BMSValid; }},
    GuardedColumn{"BMS Status", [](const DataLogSample& s) { return s.Record.BMSValid; }},
};

// The file's lines as the reader counts them: a last line without its line end is a line too.
QList<QByteArray> Lines(const QByteArray& bytes) {
  QList<QByteArray> lines = bytes.split('\n');
  if (lines.back().isEmpty()) lines.removeLast();
  return lines;
}

void CheckCounts(const DataLogContents& contents, qsizetype lineCount) {
  qint64 samples = 0;
  for (const korva::DataLogSession& session : contents.Sessions) samples += session.Samples.size();
  FUZZ_CHECK(samples == contents.RowsRead);
  FUZZ_CHECK(contents.BadLines.size() ==
             std::min<std::size_t>(contents.RowsSkipped, korva::kReportedBadLines));
  if (contents.Status == korva::DataLogReadStatus::Read) {
    FUZZ_CHECK(contents.RowsRead + contents.RowsSkipped + qint64(contents.Sessions.size()) == lineCount);
  } else {
    FUZZ_CHECK(contents.Sessions.empty() && contents.RowsRead == 0 && contents.RowsSkipped == 0);
  }
}

void CheckValidity(const DataLogContents& contents, const QList<QByteArray>& lines) {
  static const QStringList names = korva::DataLogHeader().split(u'\t');
  for (const korva::DataLogSession& session : contents.Sessions) {
    for (const DataLogSample& sample : session.Samples) {
      const qint64 line = session.HeaderLine + sample.Offset / korva::kDataLoggingInterval;
      QByteArray text = lines[static_cast<qsizetype>(line - 1)];
      if (text.endsWith('\r')) text.chop(1);
      const QList<QByteArray> cells = text.split('\t');
      for (const GuardedColumn& column : kGuardedColumns) {
        const qsizetype cell = names.indexOf(QString::fromLatin1(column.Name)) + (session.Timed ? 1 : 0);
        FUZZ_CHECK(column.Valid(sample) == (cells[cell] != korva::kNotConnectedCell));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  const DataLogContents contents = korva::ReadDataLog(buffer);
  FUZZ_CHECK((contents.Status == korva::DataLogReadStatus::Empty) == (size == 0));
  const QList<QByteArray> lines = Lines(bytes);
  CheckCounts(contents, lines.size());
  CheckValidity(contents, lines);
  return 0;
}
