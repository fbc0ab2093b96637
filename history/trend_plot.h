#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <chrono>
#include <optional>
#include <vector>

#include "display/temperature_units.h"
#include "history/trend_history.h"

namespace korva {

// The stretch of time a plot shows, in the unit it shows temperatures in, on so many pixel columns.
struct TrendView {
  std::chrono::milliseconds From{0};
  std::chrono::milliseconds To{0};
  TemperatureUnit Unit = TemperatureUnit::Celsius;
  int Columns = 1000;
};

// A quantity's value as shown: temperatures in the view's unit.
double ShownValue(const TrendPoint& point, TrendQuantity quantity, TemperatureUnit unit);

// A quantity's lines over the view, x in milliseconds of the history's time: one line per run of
// readings, broken where the reading is missing, and thinned to the lowest and highest value of each
// pixel column so that a day of points draws as fast as a minute.
std::vector<QList<QPointF>> TrendLines(const TrendHistory& history, TrendQuantity quantity,
                                       const TrendView& view);

// The points of the view as comma-separated text: a header, then a row per point with its local time
// (ISO 8601, `epochAtZero` being the wall-clock milliseconds at the history's time zero) and each value
// as shown, empty where there was no reading.
QByteArray TrendCsv(const TrendHistory& history, const TrendView& view, qint64 epochAtZero);

// The point nearest to `time`, for the cursor; nothing in an empty history.
std::optional<TrendPoint> PointNearest(const TrendHistory& history, std::chrono::milliseconds time);

}  // namespace korva
