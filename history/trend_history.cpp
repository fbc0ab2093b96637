/*
 * Keeps the trend window's points. Each sample is read through the same display logic as the
 * gauges into a point holding one value per quantity and a bit mask of which values are valid.
 * Points sit in a deque in time order: Take keeps at most one per `kSpacing`, Add drops the oldest
 * once the capacity is reached, and Between searches the times by bisection, so it relies on
 * points being added in ascending time.
 */
#include "history/trend_history.h"

#include <algorithm>

namespace korva {
namespace {

// Indexed by the numeric value of TrendQuantity, so the entries must stay in the enum's order.
constexpr std::array<TrendQuantityInfo, kTrendQuantityCount> kQuantities{{
    {"Battery voltage", "V", GaugeId::BatteryVoltage, false},
    {"Battery current", "A", GaugeId::BatteryCurrent, false},
    {"Load current", "A", GaugeId::LoadCurrent, false},
    {"Port alternator current", "A", GaugeId::PortAlternatorCurrent, false},
    {"Starboard alternator current", "A", GaugeId::StarAlternatorCurrent, false},
    {"State of charge", "%", GaugeId::BatteryStateOfCharge, false},
    {"Port alternator temperature", "°C", GaugeId::PortAlternatorTemp, true},
    {"Starboard alternator temperature", "°C", GaugeId::StarAlternatorTemp, true},
    {"Battery temperature", "°C", GaugeId::BatteryTemp, true},
    {"Port field", "%", GaugeId::PortAlternatorField, false},
    {"Starboard field", "%", GaugeId::StarAlternatorField, false},
}};

}  // namespace

const TrendQuantityInfo& InfoOf(TrendQuantity quantity) {
  return kQuantities[static_cast<std::size_t>(quantity)];
}

// The display's own reading in °C: a gauge that is shown and live is a value, anything else a gap.
TrendPoint TrendPointOf(const TelemetrySample& sample) {
  // Built once and shared by every call; all temperatures come out in °C.
  static const PerGauge<GaugeScale> scales = GaugeScales(TemperatureUnit::Celsius, {});
  const DisplayState state = ShowSystemState(sample.Link, sample.Record, TemperatureUnit::Celsius, scales);
  TrendPoint point{.Time = sample.Time};
  for (std::size_t q = 0; q < kTrendQuantityCount; ++q) {
    const GaugeReading& reading = At(state.Gauges, kQuantities[q].Gauge);
    // The value is stored even when it is not valid; readers must check the mask first.
    point.Values[q] = static_cast<float>(reading.Value);
    if (reading.Shown && reading.Live)
      point.ValidMask = static_cast<std::uint16_t>(point.ValidMask | 1U << q);
  }
  return point;
}

bool TrendHistory::Take(const TelemetrySample& sample) {
  // A sample sooner than `kSpacing` after the last point, or earlier than it, is passed over, so
  // kept points stay at least `kSpacing` apart.
  if (!points_.empty() && sample.Time - points_.back().Time < kSpacing) return false;
  Add(TrendPointOf(sample));
  return true;
}

void TrendHistory::Add(const TrendPoint& point) {
  if (points_.size() == capacity_) points_.pop_front();
  points_.push_back(point);
}

std::pair<std::size_t, std::size_t> TrendHistory::Between(std::chrono::milliseconds from,
                                                          std::chrono::milliseconds to) const {
  const auto byTime = [](const TrendPoint& point, std::chrono::milliseconds time) {
    return point.Time < time;
  };
  const auto first = std::lower_bound(points_.begin(), points_.end(), from, byTime);
  // Searching for the first point after `to` makes `to` inclusive: with points at 0, 1000 and 2000
  // ms, Between(500, 2000) gives indices 1 to 3, that is the last two points.
  const auto last = std::lower_bound(first, points_.end(), to + std::chrono::milliseconds{1}, byTime);
  return {static_cast<std::size_t>(first - points_.begin()),
          static_cast<std::size_t>(last - points_.begin())};
}

}  // namespace korva
