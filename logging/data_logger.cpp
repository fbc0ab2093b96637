/*
 * Drives a DataLog from a timer: Start arms the timer only once the log has started, and each
 * timeout writes the latest record taken.
 */
#include "logging/data_logger.h"

namespace korva {

DataLogger::DataLogger(QObject* parent, QLocale locale)
    : QObject(parent), log_(std::move(locale)), timer_(this) {
  timer_.setObjectName(QStringLiteral("DataLoggingTimer"));
  timer_.setInterval(kDataLoggingInterval);
  connect(&timer_, &QTimer::timeout, this, &DataLogger::DataLoggingTimerTimer);
}

bool DataLogger::Start(const QString& path) {
  if (!log_.Start(path)) return false;
  timer_.start();
  return true;
}

void DataLogger::Stop() {
  timer_.stop();
  log_.Stop();
}

void DataLogger::DataLoggingTimerTimer() {
  const bool written = log_.Tick(latest_);
  if (written && log_.IsOn()) {
    emit RowWritten();
    return;
  }
  // A row that could not be written, or a log that turned itself off after writing, stops both the
  // timer and the log; Ended tells which.
  Stop();
  emit Ended(!written);
}

}  // namespace korva
