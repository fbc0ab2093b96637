#pragma once

#include <cmath>

namespace korva {

// Nearest whole number with halves to even, as gauge sizes and pipe rates are rounded. This is the
// default floating-point rounding mode, which nothing in the program changes.
inline int RoundHalfToEven(double value) { return static_cast<int>(std::nearbyint(value)); }

}  // namespace korva
