#pragma once

#include <QObject>
#include <QTimer>

#include "logging/data_log.h"
#include "protocol/telemetry_sample.h"

namespace korva {

// Data logging as the window and the command-line tool run it: the latest telemetry sample written as
// one row of the data log every four seconds while logging is on.
class DataLogger : public QObject {
  Q_OBJECT

 public:
  explicit DataLogger(QObject* parent = nullptr, QLocale locale = QLocale());

  // Starts a log (see DataLog::Start) and its row timer; on failure ErrorText() says why.
  bool Start(const QString& path);
  // See DataLog::SetTimeColumn.
  void SetTimeColumn(bool on) { log_.SetTimeColumn(on); }
  void Stop();
  bool IsOn() const { return log_.IsOn(); }
  QString ErrorText() const { return log_.ErrorText(); }

  // The sample that the next row will show.
  void Take(const TelemetrySample& sample) { latest_ = sample.Record; }

  // One row of the latest sample.
  void DataLoggingTimerTimer();

 signals:
  void RowWritten();
  // Logging ended by itself: at the size limit, or after a row that could not be written (`failed`,
  // with ErrorText() set).
  void Ended(bool failed);

 private:
  DataLog log_;
  QTimer timer_;
  TelemetryRecord latest_;
};

}  // namespace korva
