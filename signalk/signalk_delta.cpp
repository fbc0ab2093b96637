#include "signalk/signalk_delta.h"

#include <QJsonArray>
#include <algorithm>
#include <array>
#include <cmath>

namespace korva {
namespace {

constexpr double kZeroCelsiusInKelvin = 273.15;
constexpr int kPortSide = 1;
constexpr int kStarboardSide = 2;

double Kelvin(std::int32_t celsius) { return celsius + kZeroCelsiusInKelvin; }

// The regulator sends volts as a float; millivolts keep the number as sent without binary noise.
double Volts(float volts) { return std::round(double{volts} * 1000) / 1000; }

// A KTR regulator reports no engine speed, alternator current or state of charge worth showing.
bool MeasuresCharging(const RegulatorState& regulator) {
  return regulator.Connected && regulator.Model != RegulatorModel::KTR;
}

// The regulator's stage in the standard's words; bulk and absorption are one stage to the regulator.
QString ChargingMode(std::int32_t stage) {
  switch (stage) {
    case 0:
      return QStringLiteral("other");
    case 1:
      return QStringLiteral("bulk");
    case 2:
      return QStringLiteral("float");
    default:
      return QStringLiteral("unknown");
  }
}

class Values {
 public:
  void Put(const QString& path, const QJsonValue& value) {
    values_.append(QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("value"), value}});
  }
  bool IsEmpty() const { return values_.isEmpty(); }
  const QJsonArray& Array() const { return values_; }

 private:
  QJsonArray values_;
};

QString SideName(std::int32_t side) {
  return side == kPortSide ? QStringLiteral("port") : QStringLiteral("starboard");
}

bool NamesSide(const RegulatorState& r) {
  return !r.Connected || r.Side == kPortSide || r.Side == kStarboardSide;
}

// Each alternator is named after its engine's side when the connected regulators set distinct sides,
// else after its place in the record (regulator #1 port, #2 starboard), as the window lays them out.
std::array<QString, 2> AlternatorIds(const TelemetryRecord& record) {
  const RegulatorState& first = record.Regulator1;
  const RegulatorState& second = record.Regulator2;
  const bool sameSide = first.Connected && second.Connected && first.Side == second.Side;
  if (!NamesSide(first) || !NamesSide(second) || sameSide)
    return {SideName(kPortSide), SideName(kStarboardSide)};
  return {SideName(first.Side), SideName(second.Side)};
}

void PutAlternator(const RegulatorState& r, const QString& id, Values& values) {
  if (!r.Connected) return;
  const QString alternator = QStringLiteral("electrical.alternators.") + id + u'.';
  values.Put(alternator + "voltage", Volts(r.Voltage));
  values.Put(alternator + "regulatorTemperature", Kelvin(r.Temperature));
  // The standard counts field drive in percent, as the regulator does.
  values.Put(alternator + "fieldDrive", r.MeasuredField);
  if (r.AlternatorTemperatureValid) values.Put(alternator + "temperature", Kelvin(r.AlternatorTemperature));
  if (r.Ignition) values.Put(alternator + "chargingMode", ChargingMode(r.ChargingStage));
  if (!MeasuresCharging(r)) return;
  if (r.AlternatorCurrentValid) values.Put(alternator + "current", r.AlternatorCurrent);
  values.Put(QStringLiteral("propulsion.") + id + ".revolutions", r.EngineRPM / 60.0);
}

// The battery management system's figure wins; otherwise the lower of the regulators' estimates, where
// a figure above 100% is no estimate.
std::optional<double> StateOfCharge(const TelemetryRecord& record) {
  if (record.BMSValid) return record.BMSSOC / 100.0;
  std::optional<std::int32_t> lowest;
  for (const RegulatorState* r : {&record.Regulator1, &record.Regulator2}) {
    if (MeasuresCharging(*r)) lowest = std::min(lowest.value_or(r->SOC), r->SOC);
  }
  if (!lowest || *lowest > 100) return std::nullopt;
  return *lowest / 100.0;
}

void PutBattery(const TelemetryRecord& record, Values& values) {
  const QString battery = QStringLiteral("electrical.batteries.house.");
  if (record.BatteryVoltageValid) values.Put(battery + "voltage", Volts(record.BatteryVoltage));
  // The record counts charging current as positive, as the standard does for batteries.
  if (record.BatteryCurrentValid) values.Put(battery + "current", record.BatteryCurrent);
  if (record.BatteryTemperatureValid) values.Put(battery + "temperature", Kelvin(record.BatteryTemperature));
  if (const auto stateOfCharge = StateOfCharge(record))
    values.Put(battery + "capacity.stateOfCharge", *stateOfCharge);
}

}  // namespace

std::optional<QJsonObject> SignalKDelta(const TelemetrySample& sample) {
  if (sample.Link == LinkKind::None) return std::nullopt;
  const TelemetryRecord& record = sample.Record;
  Values values;
  const std::array<QString, 2> ids = AlternatorIds(record);
  PutAlternator(record.Regulator1, ids[0], values);
  PutAlternator(record.Regulator2, ids[1], values);
  PutBattery(record, values);
  if (values.IsEmpty()) return std::nullopt;
  const QJsonObject update{{QStringLiteral("source"), QJsonObject{{QStringLiteral("label"), "korva-tav"}}},
                           {QStringLiteral("values"), values.Array()}};
  return QJsonObject{{QStringLiteral("context"), "vessels.self"},
                     {QStringLiteral("updates"), QJsonArray{update}}};
}

}  // namespace korva
