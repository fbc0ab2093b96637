#include "logging/data_log.h"

#include <QDateTime>
#include <QStringList>
#include <cstdint>
#include <utility>

namespace korva {
namespace {

QString NotConnected() { return QString::fromLatin1(kNotConnectedCell); }

QStringList RegulatorHeaderNames(int number) {
  const QString prefix = QStringLiteral("Reg %1 ").arg(number);
  QStringList names{QStringLiteral("Regulator %1").arg(number)};
  for (const char* field :
       {"Voltage", "Tach Comp", "KTR Mode", "Warning Fault", "Ignition", "Critical Fault", "Settings Fault",
        "Slave Mode", "RPM Fault", "Measured Field", "Charging Stage", "Engine RPM", "Side", "SOC",
        "Temperature", "Alternator Current", "Alternator Temperature"}) {
    names << prefix + QLatin1String(field);
  }
  return names;
}

// Formatted without the locale and then given its separator, so that no locale's digits, minus sign
// or digit grouping reach the file.
QString OneDecimal(float value, const QLocale& locale) {
  return QString::number(double{value}, 'f', 1).replace(u'.', locale.decimalPoint());
}

QString Whole(std::int64_t value) { return QString::number(value); }

QString WholeIfValid(bool valid, std::int64_t value) { return valid ? Whole(value) : NotConnected(); }

QString TrueFalse(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

// An absent regulator is flagged in its first column only; the rest shows what the record holds.
QStringList RegulatorColumns(const RegulatorState& regulator, const QLocale& locale) {
  return {regulator.Connected ? QString::fromLatin1(RegulatorModelName(regulator.Model)) : NotConnected(),
          OneDecimal(regulator.Voltage, locale),
          OneDecimal(regulator.TachComp, locale),
          TrueFalse(regulator.KTRMode),
          TrueFalse(regulator.WarningFault),
          TrueFalse(regulator.Ignition),
          TrueFalse(regulator.CriticalFault),
          TrueFalse(regulator.SettingsFault),
          TrueFalse(regulator.SlaveMode),
          TrueFalse(regulator.RPMFault),
          Whole(regulator.MeasuredField),
          DataLogStageText(regulator.ChargingStage),
          Whole(regulator.EngineRPM),
          DataLogSideText(regulator.Side),
          Whole(regulator.SOC),
          Whole(regulator.Temperature),
          WholeIfValid(regulator.AlternatorCurrentValid, regulator.AlternatorCurrent),
          WholeIfValid(regulator.AlternatorTemperatureValid, regulator.AlternatorTemperature)};
}

}  // namespace

QString DataLogStageText(std::int32_t stage) {
  switch (stage) {
    case 0:
      return QStringLiteral("Warm-up");
    case 1:
      return QStringLiteral("Bulk/Absorp");
    case 2:
      return QStringLiteral("Float");
    default:
      return QStringLiteral("Undefined");
  }
}

QString DataLogSideText(std::int32_t side) {
  switch (side) {
    case 1:
      return QStringLiteral("Port");
    case 2:
      return QStringLiteral("Star");
    default:
      return QStringLiteral("Undefined");
  }
}

QString DataLogHeader() {
  const QStringList names =
      RegulatorHeaderNames(1) + RegulatorHeaderNames(2) +
      QStringList{"FRS Active",      "FRS Value",    "Slave Field", "Battery Voltage", "Battery Temperature",
                  "Battery Current", "Load Current", "BMS SOC",     "BMS Status"};
  return names.join(u'\t');
}

QString DataLogRow(const TelemetryRecord& record, const QLocale& locale) {
  const QString batteryVoltage =
      record.BatteryVoltageValid ? OneDecimal(record.BatteryVoltage, locale) : NotConnected();
  const QStringList columns =
      RegulatorColumns(record.Regulator1, locale) + RegulatorColumns(record.Regulator2, locale) +
      QStringList{TrueFalse(record.FRSActive),
                  Whole(record.FRSValue),
                  Whole(record.SlaveField),
                  batteryVoltage,
                  WholeIfValid(record.BatteryTemperatureValid, record.BatteryTemperature),
                  WholeIfValid(record.BatteryCurrentValid, record.BatteryCurrent),
                  WholeIfValid(record.BatteryCurrentValid, LoadCurrent(record)),
                  WholeIfValid(record.BMSValid, record.BMSSOC),
                  WholeIfValid(record.BMSValid, record.BMSStatus)};
  return columns.join(u'\t');
}

DataLog::DataLog(QLocale locale) : locale_(std::move(locale)) {}

bool DataLog::Start(const QString& path) {
  Stop();
  errorText_.clear();
  file_.setFileName(path);
  // Unbuffered: each line is handed to the system as it is written.
  if (!file_.open(QIODevice::Append | QIODevice::Unbuffered)) failureReason_ = file_.errorString();
  timedFile_ = timeColumn_;
  const QString header = DataLogHeader();
  const bool started =
      file_.isOpen() &&
      WriteLine(timedFile_ ? QString::fromLatin1(kDataLogTimeColumn) + u'\t' + header : header);
  if (!started) Fail(QStringLiteral("Could not start data logging to %1").arg(path));
  return started;
}

bool DataLog::Tick(const TelemetryRecord& record) {
  if (!IsOn()) return true;
  if (file_.size() >= kDataLogSizeLimit) {
    Stop();
    return true;
  }
  const QString row = DataLogRow(record, locale_);
  const QString line =
      timedFile_ ? QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u'\t' + row : row;
  if (WriteLine(line)) return true;
  Fail(QStringLiteral("Data logging to %1 stopped because a row could not be written").arg(Path()));
  return false;
}

void DataLog::Stop() { file_.close(); }

// A line goes in whole or not at all: after a failed write the file is cut back to where the line
// began, so no fragment without a line end is left for a later start to append its header to. A short
// write is retried, so that a full disk is reported with the system's reason.
bool DataLog::WriteLine(const QString& line) {
  const QByteArray bytes = (line + QStringLiteral("\r\n")).toLocal8Bit();
  const qint64 lineStart = file_.size();
  for (qint64 written = 0; written < bytes.size();) {
    const qint64 count = file_.write(bytes.constData() + written, bytes.size() - written);
    if (count <= 0) {
      failureReason_ = file_.errorString();
      file_.resize(lineStart);
      return false;
    }
    written += count;
  }
  return true;
}

void DataLog::Fail(const QString& headline) {
  errorText_ = headline + u'\r' + failureReason_;
  file_.close();
}

}  // namespace korva
