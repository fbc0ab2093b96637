#pragma once

#include <QString>

namespace korva {

// Where a gauge's scale runs and where its colours change. With the alarm limit above the warning
// limit high values are bad; otherwise low values are.
struct GaugeScale {
  double Minimum = 0;
  double Maximum = 0;
  double WarningLimit = 0;
  double AlarmLimit = 0;

  bool operator==(const GaugeScale&) const = default;
};

// What never changes for a gauge but with the temperature unit.
struct GaugeFace {
  QString Caption;
  QString UnitText;
  // The value is written with one decimal (voltages) rather than as a whole number.
  bool OneDecimal = false;
  QString Hint;
};

// Everything a gauge shows at one display tick.
struct GaugeReading {
  bool Shown = false;
  bool Live = false;
  double Value = 0;
  GaugeScale Scale;

  bool operator==(const GaugeReading&) const = default;
};

struct PipeReading {
  bool Running = false;
  // Pixels per animation step: positive moves the pattern right along a horizontal pipe, down a vertical one.
  int Rate = 0;

  bool operator==(const PipeReading&) const = default;
};

}  // namespace korva
