#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>

#include "display/display_state.h"
#include "protocol/telemetry_sample.h"

namespace korva {

// What the trend window plots, each the reading of one of the main window's gauges.
enum class TrendQuantity : std::uint8_t {
  BatteryVoltage,
  BatteryCurrent,
  LoadCurrent,
  PortAlternatorCurrent,
  StarAlternatorCurrent,
  StateOfCharge,
  PortAlternatorTemperature,
  StarAlternatorTemperature,
  BatteryTemperature,
  PortField,
  StarField,
};
inline constexpr std::size_t kTrendQuantityCount = 11;

struct TrendQuantityInfo {
  const char* Name;
  const char* Unit;  // the Celsius unit for temperatures
  GaugeId Gauge;
  bool IsTemperature;
};
const TrendQuantityInfo& InfoOf(TrendQuantity quantity);

// One moment of the system: each quantity's value, or a gap where its gauge was hidden or grey
// (no regulator on that side, a sensor without a reading, no link). Temperatures in °C.
struct TrendPoint {
  std::chrono::milliseconds Time{0};
  std::array<float, kTrendQuantityCount> Values{};
  std::uint16_t ValidMask = 0;

  bool IsValid(TrendQuantity quantity) const { return (ValidMask >> static_cast<int>(quantity)) & 1U; }
  float Value(TrendQuantity quantity) const { return Values[static_cast<std::size_t>(quantity)]; }
};

// The point a sample makes, read the way the display reads it.
TrendPoint TrendPointOf(const TelemetrySample& sample);

// A day of points at the display's rate at most: a sample that comes sooner than that after the last
// point kept is passed over. Oldest points go when the day is full.
class TrendHistory {
 public:
  static constexpr std::chrono::milliseconds kSpacing = kShowSystemStateInterval;
  static constexpr std::size_t kDayOfPoints = 24 * 3600 * 1000 / kSpacing.count();

  explicit TrendHistory(std::size_t capacity = kDayOfPoints) : capacity_(capacity) {}

  // True when the sample became a point.
  bool Take(const TelemetrySample& sample);
  void Add(const TrendPoint& point);

  std::size_t Size() const { return points_.size(); }
  const TrendPoint& At(std::size_t index) const { return points_[index]; }
  // The index range of the points from `from` to `to`, both included.
  std::pair<std::size_t, std::size_t> Between(std::chrono::milliseconds from,
                                              std::chrono::milliseconds to) const;
  // What a full history holds in memory.
  static constexpr std::size_t FullBytes(std::size_t capacity = kDayOfPoints) {
    return capacity * sizeof(TrendPoint);
  }

 private:
  std::size_t capacity_;
  std::deque<TrendPoint> points_;
};

}  // namespace korva
