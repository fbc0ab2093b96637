#pragma once

#include <QFile>
#include <QLocale>
#include <QString>
#include <chrono>
#include <cstdint>

#include "protocol/telemetry_record.h"

namespace korva {

// One row every four seconds while logging is on.
inline constexpr std::chrono::milliseconds kDataLoggingInterval{4000};

// Rows stop once the file on disk holds this many bytes; the row that crosses it is still written.
inline constexpr qint64 kDataLogSizeLimit = 268'435'456;

// The 45 column names, tab-separated, without the line end.
QString DataLogHeader();

// The name of the column that leads every line of a log written with the time of each row.
inline constexpr char kDataLogTimeColumn[] = "Time";

// The cell of a value that was not measured, and of an absent regulator's model.
inline constexpr char kNotConnectedCell[] = "Not connected";

// The texts of the coded columns, which the reader inverts: stages 0 to 2 are named and every other
// stage is "Undefined"; sides 1 and 2 are named and every other side is "Undefined".
QString DataLogStageText(std::int32_t stage);
QString DataLogSideText(std::int32_t side);

// One row of the record, tab-separated, without the line end. Only the decimal separator comes from
// the locale, so the file stays readable by tools that expect plain digits.
QString DataLogRow(const TelemetryRecord& record, const QLocale& locale);

// The tab-separated telemetry log: a header line per start, then one row per tick.
// Every line goes straight to the file, so a crash loses no rows and a full disk shows at the row that
// did not fit.
class DataLog {
 public:
  explicit DataLog(QLocale locale = QLocale());

  // Appends to the file (creating it) and writes the header; a log already running is closed first.
  // On failure logging stays off and ErrorText() says which file and why.
  bool Start(const QString& path);

  // Whether the logs started from now on lead each row with its local time (ISO 8601) and the header
  // with kDataLogTimeColumn. Off by default, so that files stay as tools that read them expect.
  void SetTimeColumn(bool on) { timeColumn_ = on; }

  // Writes one row while logging is on. Reaching the size limit ends logging quietly; a failed write
  // ends it and returns false with ErrorText() set. A tick while logging is off does nothing.
  bool Tick(const TelemetryRecord& record);

  void Stop();

  bool IsOn() const { return file_.isOpen(); }
  // The file of the current run, or of the last one while logging is off.
  QString Path() const { return file_.fileName(); }

  // Why the last Start or Tick failed, lines separated by "\r"; empty after a successful Start.
  QString ErrorText() const { return errorText_; }

 private:
  bool WriteLine(const QString& line);
  void Fail(const QString& headline);

  QLocale locale_;
  bool timeColumn_ = false;
  bool timedFile_ = false;
  QFile file_;
  QString errorText_;
  // The system's word on the last failed open or write.
  QString failureReason_;
};

}  // namespace korva
