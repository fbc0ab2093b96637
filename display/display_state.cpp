/*
 * Builds everything the main window shows from one telemetry record, in a fixed order. First the
 * standing scales are copied in. The caption and menu commands follow the link kind. Each
 * connected regulator then decides which of its side's gauges are shown, sets its pipe and fills
 * its status box. Next every gauge gets its value, shown or not, and the state of charge dial and
 * the run-engine warning are settled last. Some steps move a scale limit to colour a dial: the
 * tachometer on an RPM fault, battery voltage when the two voltage readings disagree, and state of
 * charge when the battery management system reports.
 */
#include "display/display_state.h"

#include <algorithm>
#include <cmath>

#include "display/rounding.h"

namespace korva {

namespace {

enum class Side { Port, Starboard };

// Port and Starboard use the same code, and only these lookups pick their gauges, pipe and status
// box.
const SideGauges& GaugesOf(Side side) { return side == Side::Port ? kPortGauges : kStarGauges; }

PipeId PipeOf(Side side) {
  return side == Side::Port ? PipeId::PortAlternatorToBattery : PipeId::StarAlternatorToBattery;
}

QStringList& MessagesOf(Side side, DisplayState& state) {
  return side == Side::Port ? state.PortMessages : state.StarMessages;
}

void ShowCaptionAndCommands(LinkKind link, const TelemetryRecord& telemetry, DisplayState& state) {
  const QString title = QString::fromLatin1(kApplicationTitle);
  // With no link, Bluetooth or a replay, all three menu commands stay disabled. Legacy USB always
  // enables regulator 1's settings. Varu enables each regulator's settings only while that
  // regulator is connected.
  switch (link) {
    case LinkKind::None:
      state.Caption = title + QStringLiteral(" [waiting for connection]");
      break;
    case LinkKind::LegacyUsb:
      state.Caption = title + QStringLiteral(" [Legacy Linkora connected]");
      state.Regulator1SettingsEnabled = true;
      state.RemoteSupportEnabled = true;
      break;
    case LinkKind::VaruUsb:
      state.Caption = title + QStringLiteral(" [Linkora Varu connected]");
      state.Regulator1SettingsEnabled = telemetry.Regulator1.Connected;
      state.Regulator2SettingsEnabled = telemetry.Regulator2.Connected;
      state.RemoteSupportEnabled = true;
      break;
    case LinkKind::Bluetooth:
      state.Caption = title + QStringLiteral(" [connected via Bluetooth]");
      break;
    case LinkKind::Replay:
      state.Caption = title + QStringLiteral(" [replay of a data log]");
      break;
  }
}

// Marks the gauge shown, and gives Live to say whether its value is a real reading.
void Show(GaugeReading& gauge, bool live) {
  gauge.Shown = true;
  gauge.Live = live;
}

// Current in amps to pipe speed.
int PipeRate(std::int64_t current) { return RoundHalfToEven(static_cast<double>(current) / 10.0); }

// The battery's gauges belong to whichever regulator is connected; with two, both show them alike.
void ShowSideGauges(const RegulatorState& regulator, Side side, const TelemetryRecord& telemetry,
                    DisplayState& state) {
  const SideGauges& ids = GaugesOf(side);
  PerGauge<GaugeReading>& gauges = state.Gauges;
  Show(At(gauges, ids.RegulatorVoltage), true);
  Show(At(gauges, ids.RegulatorTemp), true);
  // The field reduction dial is live only while ignition is on.
  Show(At(gauges, ids.RegulatorFrs), regulator.Ignition);
  Show(At(gauges, ids.AlternatorField), true);
  Show(At(gauges, ids.AlternatorTemp), regulator.AlternatorTemperatureValid);
  Show(At(gauges, GaugeId::BatteryTemp), telemetry.BatteryTemperatureValid);
  // A KTR stops here. Its tachometer, alternator current, battery voltage and current, load and
  // state of charge stay hidden, and the pipes keep their default state.
  if (regulator.Model == RegulatorModel::KTR) return;

  Show(At(gauges, ids.Tachometer), true);
  Show(At(gauges, ids.AlternatorCurrent), regulator.AlternatorCurrentValid);
  Show(At(gauges, GaugeId::BatteryVoltage), telemetry.BatteryVoltageValid);
  Show(At(gauges, GaugeId::BatteryCurrent), telemetry.BatteryCurrentValid);
  Show(At(gauges, GaugeId::LoadCurrent), telemetry.BatteryCurrentValid);
  // Only marked shown here; FeedStateOfCharge decides whether it is live.
  At(gauges, GaugeId::BatteryStateOfCharge).Shown = true;
  // A positive rate runs rightward; the battery lies to the left of the Starboard pipe.
  const int alternatorRate = PipeRate(regulator.AlternatorCurrent);
  // For example, an alternator current of 123 gives a rate of 12, drawn as 12 on Port and -12 on
  // Starboard.
  At(state.Pipes, PipeOf(side)) = {regulator.AlternatorCurrentValid,
                                   side == Side::Port ? alternatorRate : -alternatorRate};
  // With both regulators connected, the second call writes the same battery-to-load values again.
  At(state.Pipes, PipeId::BatteryToLoad) = {telemetry.BatteryCurrentValid, PipeRate(LoadCurrent(telemetry))};
}

// Stages outside 0 to 2 have no name. The null then makes IgnitionOnLines leave out the stage
// line.
const char* ChargingStageName(int stage) {
  switch (stage) {
    case 0:
      return "WARM-UP";
    case 1:
      return "BULK-ABSORB";
    case 2:
      return "FLOAT";
    default:
      return nullptr;
  }
}

// The boxes differ on purpose: Starboard gives the charging stage a line of its own.
QStringList IgnitionOnLines(int chargingStage, Side side) {
  const QString ignition = QStringLiteral("Igniton: ON");
  const char* stageName = ChargingStageName(chargingStage);
  // For stage 1, Port shows one line with the ignition and "Charging Stage: BULK-ABSORB" four
  // spaces apart, and Starboard shows them as two lines. With an unknown stage, Port shows no line
  // at all.
  if (!stageName) return side == Side::Port ? QStringList{} : QStringList{ignition};
  const QString stage = QStringLiteral("Charging Stage: ") + QString::fromLatin1(stageName);
  if (side == Side::Port) return {ignition + QStringLiteral("    ") + stage};
  return {ignition, stage};
}

// 1 is Port, 2 is Starboard; any other value, 0 included, reads as not set.
QString SideLine(int side) {
  switch (side) {
    case 1:
      return QStringLiteral("Port side");
    case 2:
      return QStringLiteral("Starboard side");
    default:
      return QStringLiteral("Side not set");
  }
}

// Integer division drops the last digit: a SlaveField of 455 reads as "limited to 45%".
QString MasterSlaveLine(const RegulatorState& regulator, int slaveField) {
  if (!regulator.SlaveMode) return QStringLiteral("Regulator is the master");
  // The slave's field limit travels in tenths of a percent.
  return QStringLiteral("Regulator is the slave, output is limited to %1%").arg(slaveField / 10);
}

QStringList IgnitionLines(const RegulatorState& regulator, Side side, const TelemetryRecord& telemetry) {
  // With ignition off this is the only line here. StatusLines still adds the fault lines after it.
  if (!regulator.Ignition) return {QStringLiteral("Ignition: OFF")};
  QStringList lines = IgnitionOnLines(regulator.ChargingStage, side);
  if (telemetry.FRSActive) lines << QStringLiteral("Field Reduction Switch: ACTIVE");
  if (regulator.KTRMode) lines << QStringLiteral("Regulator is in KTR mode");
  // Only a ZENA adds its side and its master or slave line.
  if (regulator.Model == RegulatorModel::ZENA) {
    lines << SideLine(regulator.Side) << MasterSlaveLine(regulator, telemetry.SlaveField);
  }
  return lines;
}

// Each active fault adds its own line, in this fixed order, so several faults show together.
QStringList FaultLines(const RegulatorState& regulator) {
  QStringList lines;
  if (regulator.WarningFault) lines << QString::fromLatin1(kWarningFaultLine);
  if (regulator.RPMFault) lines << QString::fromLatin1(kRpmFaultLine);
  if (regulator.CriticalFault) lines << QString::fromLatin1(kCriticalFaultLine);
  if (regulator.SettingsFault) lines << QString::fromLatin1(kSettingsFaultLine);
  return lines;
}

QStringList StatusLines(const RegulatorState& regulator, Side side, const TelemetryRecord& telemetry) {
  QStringList lines{
      QStringLiteral("%1 regulator connected").arg(QString::fromLatin1(RegulatorModelName(regulator.Model)))};
  lines << IgnitionLines(regulator, side, telemetry) << FaultLines(regulator);
  // The status code is shown as eight binary digits; a status of 18 reads "00010010".
  if (telemetry.BMSValid) {
    lines << QStringLiteral("QUIL LiFePO4: SOC=%1%, Status Code=%2")
                 .arg(telemetry.BMSSOC)
                 .arg(BinaryDigits(telemetry.BMSStatus, 8));
  }
  return lines;
}

void ShowSide(const RegulatorState& regulator, Side side, const TelemetryRecord& telemetry,
              DisplayState& state) {
  // A disconnected regulator leaves its side's gauges hidden and its status box empty.
  if (!regulator.Connected) return;
  ShowSideGauges(regulator, side, telemetry, state);
  MessagesOf(side, state) = StatusLines(regulator, side, telemetry);
}

// The regulator cuts its output on a fault, the worst fault deciding, and otherwise gives up what
// the field reduction switch takes.
int FieldAllowance(const RegulatorState& regulator, int frsValue) {
  // For example, with both a settings fault and a critical fault the allowance is 0. With no fault
  // and a switch value of 30 it is 70.
  if (regulator.SettingsFault) return 0;
  if (regulator.CriticalFault) return 10;
  if (regulator.WarningFault) return 50;
  return 100 - frsValue;
}

// Sets values for a side whether or not its regulator is connected. Gauges that ShowSide left
// hidden still take them.
void FeedSideGauges(const RegulatorState& regulator, Side side, int frsValue, TemperatureUnit unit,
                    PerGauge<GaugeReading>& gauges) {
  const SideGauges& ids = GaugesOf(side);
  At(gauges, ids.RegulatorVoltage).Value = regulator.Voltage;
  At(gauges, ids.RegulatorTemp).Value = ShownTemperature(regulator.Temperature, unit);
  At(gauges, ids.RegulatorFrs).Value = FieldAllowance(regulator, frsValue);
  At(gauges, ids.AlternatorCurrent).Value = regulator.AlternatorCurrent;
  GaugeReading& tachometer = At(gauges, ids.Tachometer);
  // A limit just below the speed puts the dial in its warning colour.
  if (regulator.RPMFault) tachometer.Scale.WarningLimit = regulator.EngineRPM - 1;
  tachometer.Value = regulator.EngineRPM;
  At(gauges, ids.AlternatorField).Value = regulator.MeasuredField;
  At(gauges, ids.AlternatorTemp).Value = ShownTemperature(regulator.AlternatorTemperature, unit);
}

// The regulator and the battery sensor measure the same bank; a large difference points at the wiring.
bool VoltageMismatch(const RegulatorState& regulator, float batteryVoltage) {
  // Counts only for a connected regulator. For example, 12.0 V against 15.5 V differs by 3.5 and
  // is a mismatch.
  constexpr double kMaximumDifference = 3.0;
  return regulator.Connected &&
         std::abs(double(regulator.Voltage) - double(batteryVoltage)) > kMaximumDifference;
}

void FeedBatteryGauges(const TelemetryRecord& telemetry, TemperatureUnit unit,
                       PerGauge<GaugeReading>& gauges) {
  // The load dial may be shown yet not live, since its value is worked out from the battery and
  // alternator currents.
  GaugeReading& load = At(gauges, GaugeId::LoadCurrent);
  // The load reading is trusted only while an alternator current is known as well.
  load.Live = telemetry.BatteryCurrentValid &&
              (telemetry.Regulator1.AlternatorCurrentValid || telemetry.Regulator2.AlternatorCurrentValid);
  load.Value = static_cast<double>(LoadCurrent(telemetry));
  GaugeReading& voltage = At(gauges, GaugeId::BatteryVoltage);
  if (VoltageMismatch(telemetry.Regulator1, telemetry.BatteryVoltage) ||
      VoltageMismatch(telemetry.Regulator2, telemetry.BatteryVoltage)) {
    // A warning limit 0.1 below the reading puts the dial in its warning colour, the same way the
    // tachometer is flagged.
    voltage.Scale.WarningLimit = double(telemetry.BatteryVoltage) - 0.1;
  }
  voltage.Value = telemetry.BatteryVoltage;
  At(gauges, GaugeId::BatteryCurrent).Value = telemetry.BatteryCurrent;
  At(gauges, GaugeId::BatteryTemp).Value = ShownTemperature(telemetry.BatteryTemperature, unit);
}

// With both regulators connected the lower figure counts. With neither, Regulator2's value is
// used.
int RegulatorStateOfCharge(const TelemetryRecord& telemetry) {
  if (!telemetry.Regulator1.Connected) return telemetry.Regulator2.SOC;
  if (!telemetry.Regulator2.Connected) return telemetry.Regulator1.SOC;
  return std::min(telemetry.Regulator1.SOC, telemetry.Regulator2.SOC);
}

// The battery management system's own figure wins when there is one, with its own lower bands. A
// charge above 100% from the regulators is no reading, so the dial stays grey.
void FeedStateOfCharge(const TelemetryRecord& telemetry, GaugeReading& gauge) {
  if (telemetry.BMSValid) {
    gauge.Value = telemetry.BMSSOC;
    // These bands replace the standing ones only for the management system's figure. The
    // regulators' figure keeps the standing limits.
    gauge.Scale.WarningLimit = 30;
    gauge.Scale.AlarmLimit = 10;
    gauge.Live = true;
  } else {
    const int stateOfCharge = RegulatorStateOfCharge(telemetry);
    gauge.Value = stateOfCharge;
    // For example, a figure of 101 leaves the dial grey.
    gauge.Live = stateOfCharge <= 100;
  }
}

// With the engines stopped nothing charges a battery that has fallen into its warning band.
void WarnToRunEngine(const TelemetryRecord& telemetry, const GaugeReading& stateOfCharge,
                     DisplayState& state) {
  // This compares against the limit FeedStateOfCharge may have just set, so it has to run after
  // it. A management system figure of 25 is below 30, and with both ignitions off each connected
  // side gets the warning.
  if (stateOfCharge.Value >= stateOfCharge.Scale.WarningLimit) return;
  if (telemetry.Regulator1.Ignition || telemetry.Regulator2.Ignition) return;
  const QString warning = QString::fromLatin1(kRunEngineLine);
  if (telemetry.Regulator1.Connected) state.PortMessages << warning;
  if (telemetry.Regulator2.Connected) state.StarMessages << warning;
}

}  // namespace

DisplayState ShowSystemState(LinkKind link, const TelemetryRecord& telemetry, TemperatureUnit unit,
                             const PerGauge<GaugeScale>& scales) {
  DisplayState state;
  // The standing scales are copied first, so the limits moved below start from them on every tick.
  for (std::size_t i = 0; i < kGaugeCount; ++i) state.Gauges[i].Scale = scales[i];
  ShowCaptionAndCommands(link, telemetry, state);
  ShowSide(telemetry.Regulator1, Side::Port, telemetry, state);
  ShowSide(telemetry.Regulator2, Side::Starboard, telemetry, state);
  // Both sides are fed whether or not they are connected.
  FeedSideGauges(telemetry.Regulator1, Side::Port, telemetry.FRSValue, unit, state.Gauges);
  FeedSideGauges(telemetry.Regulator2, Side::Starboard, telemetry.FRSValue, unit, state.Gauges);
  FeedBatteryGauges(telemetry, unit, state.Gauges);
  GaugeReading& stateOfCharge = At(state.Gauges, GaugeId::BatteryStateOfCharge);
  FeedStateOfCharge(telemetry, stateOfCharge);
  // Runs after ShowSide, because it appends to the status lists that ShowSide replaces. Run
  // earlier, its warning would be overwritten.
  WarnToRunEngine(telemetry, stateOfCharge, state);
  return state;
}

QString BinaryDigits(int value, int n) {
  QString digits;
  // Walks from bit n-1 down to bit 0. Bits above n are ignored, and an n of 0 or less gives an
  // empty string.
  for (int bit = n - 1; bit >= 0; --bit) digits += (value >> bit) & 1 ? u'1' : u'0';
  return digits;
}

}  // namespace korva
