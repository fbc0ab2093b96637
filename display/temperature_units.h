#pragma once

#include <cstdint>

namespace korva {

enum class TemperatureUnit { Celsius, Fahrenheit };

// The four temperature set points, degrees Celsius: the lower limit and the cut-off of the
// alternators and of the battery. They range the temperature gauges and persist per user.
struct TemperatureSetPoints {
  std::uint8_t AlternatorTempSetPoint1 = 90;
  std::uint8_t AlternatorTempSetPoint2 = 100;
  std::uint8_t BatteryTempSetPoint1 = 40;
  std::uint8_t BatteryTempSetPoint2 = 50;

  bool operator==(const TemperatureSetPoints&) const = default;
};

// Whole degrees, rounded to the nearest: 37 gives 99.
int CelsiusToFahrenheit(int celsius);

// A temperature as the display shows it in the chosen unit.
int ShownTemperature(int celsius, TemperatureUnit unit);

}  // namespace korva
