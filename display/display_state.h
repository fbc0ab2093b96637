#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <chrono>

#include "display/gauge_ids.h"
#include "display/gauge_state.h"
#include "display/temperature_units.h"
#include "protocol/telemetry_record.h"
#include "protocol/telemetry_sample.h"

namespace korva {

inline constexpr const char* kApplicationTitle = "KORVA-TAV";

// The display tick comes every 300 ms.
inline constexpr std::chrono::milliseconds kShowSystemStateInterval{300};

// The status lines that tell of a fault or call for action, as a side's status box shows them.
inline constexpr const char* kWarningFaultLine = "WARNING FAULT condition active, output reduced to 50%";
inline constexpr const char* kRpmFaultLine = "Low engine RPM";
inline constexpr const char* kCriticalFaultLine = "CRITICAL FAULT condition active, output reduced to 10%";
inline constexpr const char* kSettingsFaultLine = "SETTINGS FAULT condition active, output disabled";
inline constexpr const char* kRunEngineLine = "Warning: Run engine to charge battery";
inline constexpr std::array<const char*, 5> kAlertLines{kWarningFaultLine, kRpmFaultLine, kCriticalFaultLine,
                                                        kSettingsFaultLine, kRunEngineLine};

// Everything the main window shows, rebuilt from scratch on every display tick.
struct DisplayState {
  QString Caption;
  bool Regulator1SettingsEnabled = false;
  bool Regulator2SettingsEnabled = false;
  bool RemoteSupportEnabled = false;
  QStringList PortMessages;
  QStringList StarMessages;
  PerGauge<GaugeReading> Gauges;
  PerPipe<PipeReading> Pipes;
};

// The gauges' faces and scales for a unit and set points, as the set-up and the unit commands give them.
PerGauge<GaugeFace> GaugeFaces(TemperatureUnit unit);
PerGauge<GaugeScale> GaugeScales(TemperatureUnit unit, const TemperatureSetPoints& setPoints);

// The display tick: caption, commands, status lines, and every gauge and pipe from the link and the
// telemetry record. `scales` are the gauges' standing scales (GaugeScales); the tick moves only
// the limits it owns (tachometers, battery voltage, state of charge).
DisplayState ShowSystemState(LinkKind link, const TelemetryRecord& telemetry, TemperatureUnit unit,
                             const PerGauge<GaugeScale>& scales);

// The n low bits of value, most significant first: BinaryDigits(5, 8) is "00000101".
QString BinaryDigits(int value, int n);

}  // namespace korva
