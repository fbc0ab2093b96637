/*
 * Converts whole Celsius degrees to the unit the display shows, rounding Fahrenheit to the nearest
 * whole degree.
 */
#include "display/temperature_units.h"

#include <cmath>

namespace korva {

int CelsiusToFahrenheit(int celsius) { return static_cast<int>(std::lround(celsius * 9.0 / 5.0 + 32.0)); }

int ShownTemperature(int celsius, TemperatureUnit unit) {
  return unit == TemperatureUnit::Celsius ? celsius : CelsiusToFahrenheit(celsius);
}

}  // namespace korva
