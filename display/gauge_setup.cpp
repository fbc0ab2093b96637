/*
 * Builds the per-gauge tables the display reads: each gauge's face (caption, unit text, decimal
 * flag, hint) and its scale (minimum, maximum, warning and alarm limits). One helper per table
 * fills a regulator side's gauges and runs once with the Port ids and once with the Starboard ids;
 * the battery and load gauges are filled directly afterwards. Temperature faces and scales depend
 * on the chosen unit, and the alternator and battery temperature scales also depend on the user's
 * set points.
 */
#include "display/display_state.h"

namespace korva {

namespace {

QString UnitText(TemperatureUnit unit) {
  return unit == TemperatureUnit::Celsius ? QStringLiteral("°C") : QStringLiteral("°F");
}

GaugeFace TemperatureFace(const QString& whatIsMeasured, TemperatureUnit unit) {
  // The unit text is both the suffix after the value and part of the hint, as in "Temperature of
  // the battery (°F)".
  return {QStringLiteral("TEMP"), UnitText(unit), false,
          QStringLiteral("%1 (%2)").arg(whatIsMeasured, UnitText(unit))};
}

// Writes only the entries named by `side`, leaving the other side's entries and the battery and
// load entries as they are.
void SetSideFaces(const SideGauges& side, TemperatureUnit unit, PerGauge<GaugeFace>& faces) {
  At(faces, side.RegulatorVoltage) = {QStringLiteral("VOLTAGE"), QStringLiteral("V"), true,
                                      QStringLiteral("Supply voltage for the regulator (Volts)")};
  At(faces, side.RegulatorTemp) =
      TemperatureFace(QStringLiteral("Temperature inside the regulator enclosure"), unit);
  At(faces, side.RegulatorFrs) = {QStringLiteral("FRS"), QStringLiteral("%"), false,
                                  QStringLiteral("Field Reduction Switch allowance (%)")};
  At(faces, side.AlternatorCurrent) = {
      QStringLiteral("CURRENT"), QStringLiteral("A"), false,
      QStringLiteral("Amount of current the alternator is producing (Amps)")};
  At(faces, side.AlternatorTemp) = TemperatureFace(QStringLiteral("Temperature of the alternator"), unit);
  At(faces, side.AlternatorField) = {QStringLiteral("FIELD"), QStringLiteral("%"), false,
                                     QStringLiteral("Shows how hard the alternator is working\n"
                                                    "in percentage of its maximum possible output")};
  // The empty unit text leaves the RPM value as a bare number.
  At(faces, side.Tachometer) = {QStringLiteral("ENGINE RPM"), QString(), false,
                                QStringLiteral("Engine revolutions-per-minute")};
}

// Limits above the maximum keep a scale green until the display tick moves one.
constexpr GaugeScale kVoltageScale{0, 32, 33, 34};
// Shared by the battery and load current gauges, whose scale runs from -500 to 500 with its middle
// at zero.
constexpr GaugeScale kBatteryCurrentScale{-500, 500, 501, 502};

// Each number is converted on its own, so a band edge lands on the whole degree the unit shows.
GaugeScale TemperatureScale(int maximum, int warningLimit, int alarmLimit, TemperatureUnit unit) {
  // The minimum is 0 °C converted, so a Fahrenheit temperature scale starts at 32 rather than 0.
  return {double(ShownTemperature(0, unit)), double(ShownTemperature(maximum, unit)),
          double(ShownTemperature(warningLimit, unit)), double(ShownTemperature(alarmLimit, unit))};
}

// The alternators' and the battery's scales reach 10 degrees past the cut-off set point.
constexpr int kBeyondCutOff = 10;

void SetSideScales(const SideGauges& side, TemperatureUnit unit, const TemperatureSetPoints& setPoints,
                   PerGauge<GaugeScale>& scales) {
  At(scales, side.RegulatorVoltage) = kVoltageScale;
  // The regulator's limits are fixed rather than taken from the set points. In Fahrenheit the 130,
  // 60 and 90 °C become 266, 140 and 194.
  At(scales, side.RegulatorTemp) = TemperatureScale(130, 60, 90, unit);
  // The alarm limit of 10 lies below the warning limit of 95, so low values are bad. The fill is
  // red below 10, orange from 10 to 95 and silver above 95.
  At(scales, side.RegulatorFrs) = {0, 100, 95, 10};
  At(scales, side.AlternatorCurrent) = {0, 250, 251, 252};
  // With the default set points of 90 and 100, the scale runs from 0 to 110 °C. The fill is orange
  // from 90 and red past 100.
  At(scales, side.AlternatorTemp) =
      TemperatureScale(setPoints.AlternatorTempSetPoint2 + kBeyondCutOff, setPoints.AlternatorTempSetPoint1,
                       setPoints.AlternatorTempSetPoint2, unit);
  // Both limits lie past the maximum of 100, so the field band stays all green.
  At(scales, side.AlternatorField) = {0, 100, 254, 255};
  At(scales, side.Tachometer) = {0, 6000, 6001, 6002};
}

}  // namespace

PerGauge<GaugeFace> GaugeFaces(TemperatureUnit unit) {
  PerGauge<GaugeFace> faces;
  // Port first, then Starboard; each call fills only its own side's gauges.
  SetSideFaces(kPortGauges, unit, faces);
  SetSideFaces(kStarGauges, unit, faces);
  At(faces, GaugeId::BatteryCurrent) = {QStringLiteral("CURRENT"), QStringLiteral("A"), false,
                                        QStringLiteral("Amount of current the alternator is producing\n"
                                                       "less the amount of load current (Amps)")};
  At(faces, GaugeId::BatteryVoltage) = {QStringLiteral("VOLTAGE"), QStringLiteral("V"), true,
                                        QStringLiteral("Voltage measured across the battery bank (Volts)")};
  At(faces, GaugeId::BatteryTemp) = TemperatureFace(QStringLiteral("Temperature of the battery"), unit);
  At(faces, GaugeId::BatteryStateOfCharge) = {QStringLiteral("SOC"), QStringLiteral("%"), false,
                                              QStringLiteral("Shows approximate amount of charge in\n"
                                                             "the battery in percentage of its capacity")};
  At(faces, GaugeId::LoadCurrent) = {QStringLiteral("CURRENT"), QStringLiteral("A"), false,
                                     QStringLiteral("Amount of current the load is using (Amps)")};
  return faces;
}

PerGauge<GaugeScale> GaugeScales(TemperatureUnit unit, const TemperatureSetPoints& setPoints) {
  PerGauge<GaugeScale> scales;
  SetSideScales(kPortGauges, unit, setPoints, scales);
  SetSideScales(kStarGauges, unit, setPoints, scales);
  At(scales, GaugeId::BatteryCurrent) = kBatteryCurrentScale;
  At(scales, GaugeId::BatteryVoltage) = kVoltageScale;
  // With the default set points of 40 and 50 in Fahrenheit, the scale runs from 32 to 140, warning
  // at 104 and alarm at 122.
  At(scales, GaugeId::BatteryTemp) =
      TemperatureScale(setPoints.BatteryTempSetPoint2 + kBeyondCutOff, setPoints.BatteryTempSetPoint1,
                       setPoints.BatteryTempSetPoint2, unit);
  // The limits fall, so the fill is red below 30, orange from 30 to 50 and silver above 50.
  At(scales, GaugeId::BatteryStateOfCharge) = {0, 100, 50, 30};
  At(scales, GaugeId::LoadCurrent) = kBatteryCurrentScale;
  return scales;
}

}  // namespace korva
