/*
 * Turns the trend history into what the plots and exports use. TrendLines walks the points inside
 * the view's range and feeds them, temperatures converted by ShownValue, to a LineThinner that
 * splits runs at missing readings and thins each pixel column. TrendCsv writes every quantity of
 * the same points as rows. PointNearest picks the point closest to a time for the cursor. Points
 * are read by index between the bounds history.Between gives for a time range.
 */
#include "history/trend_plot.h"

#include <QDateTime>
#include <algorithm>
#include <utility>

namespace korva {

double ShownValue(const TrendPoint& point, TrendQuantity quantity, TemperatureUnit unit) {
  const double value = point.Value(quantity);
  // Other quantities pass through unchanged; a temperature is converted through ShownTemperature
  // as an int.
  if (!InfoOf(quantity).IsTemperature) return value;
  return ShownTemperature(static_cast<int>(value), unit);
}

namespace {

// Collects one line at a time, keeping per pixel column only the first, lowest, highest and last values.
class LineThinner {
 public:
  explicit LineThinner(const TrendView& view) : view_(view) {}

  void Add(double x, double y) {
    // Points arrive in time order, so a change of column closes the previous bucket; column_ holds
    // -1 before the first point.
    const long column = ColumnOf(x);
    if (column != column_) {
      Flush();
      column_ = column;
    }
    bucket_.push_back({x, y});
  }
  void Break() {
    Flush();
    // The finished line is handed over and line_ left empty, so two breaks in a row add no empty
    // line.
    if (!line_.isEmpty()) lines_.push_back(std::exchange(line_, {}));
  }
  std::vector<QList<QPointF>> Lines() {
    Break();
    return std::move(lines_);
  }

 private:
  // Scales x from From..To onto Columns buckets: From 0, To 60000 and Columns 1000 put x 30000 in
  // column 500. Span and column count are held at least at 1, so a view with From equal to To does
  // not divide by zero.
  long ColumnOf(double x) const {
    const double span = std::max(1.0, double((view_.To - view_.From).count()));
    return static_cast<long>((x - double(view_.From.count())) / span * std::max(1, view_.Columns));
  }
  void Flush() {
    // A bucket of up to four points is kept whole; a larger one keeps first, lowest, highest and
    // last, so y values 5, 2, 9, 4, 7, 3 keep the points with 5, 2, 9 and 3.
    if (bucket_.size() <= 4) {
      line_.append(bucket_);
    } else {
      const auto byY = [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); };
      const auto [low, high] = std::minmax_element(bucket_.begin(), bucket_.end(), byY);
      QList<QPointF> kept{bucket_.front(), *low, *high, bucket_.back()};
      // Only the two middle points are sorted by x, so the lowest and highest are drawn in time
      // order between the first and last.
      std::stable_sort(kept.begin() + 1, kept.end() - 1,
                       [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
      line_.append(kept);
    }
    bucket_.clear();
  }

  const TrendView& view_;
  long column_ = -1;
  QList<QPointF> bucket_;
  QList<QPointF> line_;
  std::vector<QList<QPointF>> lines_;
};

}  // namespace

std::vector<QList<QPointF>> TrendLines(const TrendHistory& history, TrendQuantity quantity,
                                       const TrendView& view) {
  const auto [first, last] = history.Between(view.From, view.To);
  LineThinner thinner(view);
  for (std::size_t i = first; i < last; ++i) {
    const TrendPoint& point = history.At(i);
    if (!point.IsValid(quantity)) {
      thinner.Break();
      continue;
    }
    thinner.Add(double(point.Time.count()), ShownValue(point, quantity, view.Unit));
  }
  // Lines() breaks once more, so the final run is included.
  return thinner.Lines();
}

QByteArray TrendCsv(const TrendHistory& history, const TrendView& view, qint64 epochAtZero) {
  QByteArray csv = "Time";
  for (std::size_t q = 0; q < kTrendQuantityCount; ++q) {
    const TrendQuantity quantity = static_cast<TrendQuantity>(q);
    const bool fahrenheit = InfoOf(quantity).IsTemperature && view.Unit == TemperatureUnit::Fahrenheit;
    csv += QByteArray(",") + InfoOf(quantity).Name + " (" + (fahrenheit ? "°F" : InfoOf(quantity).Unit) + ")";
  }
  csv += "\n";
  const auto [first, last] = history.Between(view.From, view.To);
  for (std::size_t i = first; i < last; ++i) {
    const TrendPoint& point = history.At(i);
    csv +=
        QDateTime::fromMSecsSinceEpoch(epochAtZero + point.Time.count()).toString(Qt::ISODateWithMs).toUtf8();
    for (std::size_t q = 0; q < kTrendQuantityCount; ++q) {
      const TrendQuantity quantity = static_cast<TrendQuantity>(q);
      csv += ',';
      if (point.IsValid(quantity)) csv += QByteArray::number(ShownValue(point, quantity, view.Unit), 'g', 6);
    }
    csv += '\n';
  }
  return csv;
}

std::optional<TrendPoint> PointNearest(const TrendHistory& history, std::chrono::milliseconds time) {
  if (history.Size() == 0) return std::nullopt;
  // Clamped to the last index, so a time after the last point compares the last two points.
  const std::size_t after = std::min(history.Between(time, time).first, history.Size() - 1);
  if (after == 0) return history.At(0);
  const TrendPoint& later = history.At(after);
  const TrendPoint& earlier = history.At(after - 1);
  // Ties go to the earlier point: with points at 1000 and 3000, time 2000 gives the one at 1000.
  return later.Time - time < time - earlier.Time ? later : earlier;
}

}  // namespace korva
