/*
 * Checks the pure functions that turn a TrendHistory into plot lines and CSV for a TrendView.
 * TrendLines splits a quantity into separate lines at invalid points, converts temperatures to the
 * view's unit and thins points to the view's column count. PointNearest finds the point closest in
 * time. TrendCsv writes the view's range with one column per quantity.
 */
#include "history/trend_plot.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace korva {
namespace {

using std::chrono::milliseconds;

// Points lie 300 ms apart by index; every value is the same, and the mask is either the given full
// mask or zero.
TrendPoint PointAt(int index, float value, bool valid = true) {
  TrendPoint point{.Time = milliseconds{index * 300}};
  point.Values.fill(value);
  point.ValidMask = valid ? 0x7FF : 0;
  return point;
}

// The whole first day of trend time, 1000 columns unless told otherwise.
TrendView WholeDay(TemperatureUnit unit = TemperatureUnit::Celsius, int columns = 1000) {
  return {.From = milliseconds{0}, .To = milliseconds{24 * 3600 * 1000}, .Unit = unit, .Columns = columns};
}

TEST(TrendPlotTest, AMissingReadingBreaksTheLineInsteadOfDrawingAZero) {
  TrendHistory history;
  // Points 3 and 4 are invalid, leaving runs of 3 (indices 0–2) and 5 (indices 5–9).
  for (int i = 0; i < 10; ++i) history.Add(PointAt(i, 13.0f, i < 3 || i >= 5));
  const auto lines =
      TrendLines(history, TrendQuantity::BatteryVoltage, WholeDay(TemperatureUnit::Celsius, 1'000'000));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 3);
  EXPECT_EQ(lines[1].size(), 5);
  // The second line starts at index 5: 5 × 300 = 1500 ms on the x axis.
  EXPECT_EQ(lines[1].front(), QPointF(1500, 13.0));
  for (const auto& line : lines)
    for (const QPointF& point : line) EXPECT_EQ(point.y(), 13.0);
}

TEST(TrendPlotTest, TemperaturesFollowTheUnitAndOtherQuantitiesDoNot) {
  TrendHistory history;
  history.Add(PointAt(0, 100.0f));
  const auto inFahrenheit = WholeDay(TemperatureUnit::Fahrenheit);
  // 100 °C is 212 °F; battery and alternator temperatures convert, while the current stays 100.
  EXPECT_EQ(TrendLines(history, TrendQuantity::BatteryTemperature, inFahrenheit)[0][0].y(), 212.0);
  EXPECT_EQ(TrendLines(history, TrendQuantity::PortAlternatorTemperature, inFahrenheit)[0][0].y(), 212.0);
  EXPECT_EQ(TrendLines(history, TrendQuantity::BatteryCurrent, inFahrenheit)[0][0].y(), 100.0);
  EXPECT_EQ(TrendLines(history, TrendQuantity::BatteryTemperature, WholeDay())[0][0].y(), 100.0);
}

// A full day on a plot 1000 pixels wide: at most four points a column, and every column's extremes kept.
TEST(TrendPlotTest, ADayIsThinnedToTheColumnsWithoutLosingPeaks) {
  TrendHistory history;
  for (int i = 0; i < static_cast<int>(TrendHistory::kDayOfPoints); ++i)
    history.Add(PointAt(i, i == 123'456 ? 99.0f : static_cast<float>(i % 7)));
  const auto lines = TrendLines(history, TrendQuantity::BatteryCurrent, WholeDay());
  ASSERT_EQ(lines.size(), 1u);
  // At most four points for each of the 1000 columns, with 4 points of slack.
  EXPECT_LE(lines[0].size(), 4 * 1000 + 4);
  EXPECT_TRUE(std::any_of(lines[0].begin(), lines[0].end(), [](const QPointF& p) { return p.y() == 99.0; }));
  EXPECT_TRUE(std::is_sorted(lines[0].begin(), lines[0].end(),
                             [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); }));
}

TEST(TrendPlotTest, TheCursorFindsTheNearestPointAndOnlyTheVisibleRangeIsDrawn) {
  TrendHistory history;
  // An empty history has no nearest point.
  EXPECT_FALSE(PointNearest(history, milliseconds{0}));
  for (int i = 0; i < 10; ++i) history.Add(PointAt(i, static_cast<float>(i)));
  // 1000 ms is 100 from 900 and 200 from 1200, so 900 wins; 1100 is nearer 1200.
  EXPECT_EQ(PointNearest(history, milliseconds{1000})->Time, milliseconds{900});
  EXPECT_EQ(PointNearest(history, milliseconds{1100})->Time, milliseconds{1200});
  EXPECT_EQ(PointNearest(history, milliseconds{-50})->Time, milliseconds{0});
  // Times outside the history clamp to the first or last point.
  EXPECT_EQ(PointNearest(history, milliseconds{99'999})->Time, milliseconds{2700});
  const TrendView middle{.From = milliseconds{600}, .To = milliseconds{1500}, .Columns = 100};
  const auto lines = TrendLines(history, TrendQuantity::BatteryVoltage, middle);
  ASSERT_EQ(lines.size(), 1u);
  // The view includes both ends: 600, 900, 1200 and 1500 ms.
  EXPECT_EQ(lines[0].size(), 4);
  EXPECT_EQ(lines[0].front().x(), 600);
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST(TrendCsvTest, TheVisibleRangeIsWrittenWithItsTimesAndGapsLeftEmpty) {
  TrendHistory history;
  // Point 3, at 900 ms, is the gap.
  for (int i = 0; i < 6; ++i) history.Add(PointAt(i, 20.0f, i != 3));
  const qint64 epochAtZero = QDateTime(QDate(2026, 7, 1), QTime(12, 0)).toMSecsSinceEpoch();
  const TrendView view{
      .From = milliseconds{600}, .To = milliseconds{1200}, .Unit = TemperatureUnit::Fahrenheit};
  // epochAtZero turns trend time into the wall-clock times written in the Time column.
  const QList<QByteArray> rows = TrendCsv(history, view, epochAtZero).split('\n');
  ASSERT_EQ(rows.size(), 5);  // header, three points, and the empty tail after the last line end
  EXPECT_TRUE(rows[0].startsWith("Time,Battery voltage (V),Battery current (A),"));
  EXPECT_TRUE(rows[0].contains("Battery temperature (°F)"));
  // 11 commas give 12 fields: the time and 11 quantities.
  EXPECT_EQ(rows[0].count(','), 11);
  // The three temperature columns show 20 °C as 68 °F; the others keep 20.
  EXPECT_EQ(rows[1], "2026-07-01T12:00:00.600,20,20,20,20,20,20,68,68,68,20,20");
  // A gap keeps its time but leaves every value empty.
  EXPECT_EQ(rows[2], "2026-07-01T12:00:00.900,,,,,,,,,,,");
  EXPECT_TRUE(rows[3].startsWith("2026-07-01T12:00:01.200,20,"));
  EXPECT_EQ(rows[4], "");
}

}  // namespace
}  // namespace korva
