#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

#include "protocol/telemetry_record.h"

namespace korva {

// One row of a data log, read back.
struct DataLogSample {
  // Since the session's start at the writer's pace: the nth line after the header at n × 4 s, so a
  // row after a skipped line keeps its place in time.
  std::chrono::milliseconds Offset{};
  // The local time the row carries, in a log written with the time column; invalid otherwise.
  QDateTime Time;
  // What the row holds; what it has no cell for keeps its default. A "Not connected" cell comes back
  // with its validity flag (or the regulator's Connected) false and the value zero, so an absent
  // regulator's model reads KTR. "Undefined" reads back as charging stage 3 and side 0.
  TelemetryRecord Record;
  // The load current as logged, valid with Record.BatteryCurrentValid. The writer sums alternator
  // currents the row may not show, so the record alone cannot always give it again.
  std::int64_t LoadCurrent = 0;
};

// The rows of one start of logging: a header line and the rows up to the next one.
struct DataLogSession {
  qint64 HeaderLine = 0;  // from 1
  bool Timed = false;     // the header and every row start with a time column
  std::vector<DataLogSample> Samples;
};

enum class DataLogLineFault {
  Truncated,   // the file ends inside this line: it has no line end
  FieldCount,  // not as many tab-separated fields as the session's header
  Value,       // a cell that is not what the writer puts in its column
};

struct DataLogBadLine {
  qint64 Line = 0;  // from 1
  DataLogLineFault Fault = DataLogLineFault::Truncated;
  qint64 Fields = 0;  // the line's field count, for FieldCount
  QString Column;     // the first unreadable cell's column name, for Value
};

// One line for the user, e.g. `Line 9: "Reg 1 Voltage" holds no readable value`.
QString DataLogBadLineText(const DataLogBadLine& bad);

enum class DataLogReadStatus {
  Read,         // the whole file, good and bad lines alike
  Empty,        // the file holds no bytes
  NotADataLog,  // the first line is not a whole header line: nothing is read
  CannotRead,   // the file could not be opened or read; ErrorText says why
  Cancelled,    // stopped on request; what was read before is kept
};

// Bad lines are all counted, but only the first ones are kept with their reasons.
inline constexpr std::size_t kReportedBadLines = 10;

struct DataLogContents {
  DataLogReadStatus Status = DataLogReadStatus::Read;
  QString ErrorText;  // lines separated by "\r"
  std::vector<DataLogSession> Sessions;
  qint64 RowsRead = 0;
  qint64 RowsSkipped = 0;  // bad lines, headers included
  std::vector<DataLogBadLine> BadLines;
};

struct DataLogReadOptions {
  // Called after every block with the bytes read so far and the file's size, for a progress bar.
  std::function<void(qint64 done, qint64 total)> Progress;
  // Checked before every block: a request to stop ends the read as Cancelled.
  std::stop_token Stop;
};

// Reads a data log from the device's current position to its end, in large blocks. Both "." and ","
// are taken as the decimal separator, and lines may end in CR LF or LF alone.
DataLogContents ReadDataLog(QIODevice& device, const DataLogReadOptions& options = {});
DataLogContents ReadDataLog(const QString& path, const DataLogReadOptions& options = {});

}  // namespace korva
