#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace korva::sim {

using Byte = std::uint8_t;
using BytePair = std::array<Byte, 2>;

// Clamped before rounding, so readings far out of range still give the nearest value the field holds.
inline int RoundedWithin(double value, int low, int high) {
  return static_cast<int>(
      std::lround(std::clamp(value, static_cast<double>(low), static_cast<double>(high))));
}

inline Byte LowByte(int value) { return static_cast<Byte>(value & 0xFF); }
inline Byte HighByte(int value) { return static_cast<Byte>((value >> 8) & 0xFF); }
inline BytePair BigEndian(int value) { return {HighByte(value), LowByte(value)}; }

inline Byte Bit(bool set, int position) { return static_cast<Byte>(set ? 1 << position : 0); }

// Decimal quantities travel as whole units, then hundredths.
inline BytePair DecimalPair(double value) {
  const int hundredths = RoundedWithin(value * 100, 0, 255 * 100 + 99);
  return {static_cast<Byte>(hundredths / 100), static_cast<Byte>(hundredths % 100)};
}

// Sign in bit 7 of the high byte, the magnitude cut to the bits the field has below it.
inline BytePair SignAndMagnitude(double value, int magnitudeBits) {
  const int magnitude = RoundedWithin(std::abs(value), 0, (1 << magnitudeBits) - 1);
  return {static_cast<Byte>(Bit(value < 0 && magnitude > 0, 7) | HighByte(magnitude)), LowByte(magnitude)};
}

}  // namespace korva::sim
