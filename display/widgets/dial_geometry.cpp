#include "display/widgets/dial_geometry.h"

#include <QtMath>
#include <cmath>

namespace korva {
namespace {

// The default floating-point rounding, which nothing in the program changes, takes halves to even.
double RoundHalfToEven(double value) { return std::nearbyint(value); }

bool LimitsRising(const GaugeScale& scale) { return scale.AlarmLimit > scale.WarningLimit; }

// Limits at or beyond the scale's ends have no zone to mark.
bool BandAllGood(const GaugeScale& scale) {
  return scale.Minimum >= scale.AlarmLimit || scale.AlarmLimit >= scale.Maximum ||
         scale.Minimum >= scale.WarningLimit || scale.WarningLimit >= scale.Maximum;
}

QRect BoxFromCorners(QPoint topLeft, QPoint bottomRight) {
  return {topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())};
}

}  // namespace

DialGeometry DialGeometryAt(QPoint centre, int step) {
  return {centre,
          step,
          10 * step,
          7 * step,
          9 * step,
          6 * step + step / 2,
          9 * step + step / 2,
          BoxFromCorners(centre + QPoint(-8 * step, step), centre + QPoint(8 * step, 5 * step)),
          BoxFromCorners(centre + QPoint(-5 * step, -4 * step), centre + QPoint(5 * step, 0))};
}

int AngleOf(double value, const GaugeScale& scale) {
  const double angle = (scale.Maximum - value) * 180 / (scale.Maximum - scale.Minimum);
  // fmax and fmin, unlike std::clamp, also take the NaN of an empty scale to an end.
  return static_cast<int>(RoundHalfToEven(std::fmin(std::fmax(angle, 0.0), 180.0)));
}

QPointF DialPoint(QPoint centre, double radius, double angle, double pixelRatio) {
  const double radians = qDegreesToRadians(angle);
  const auto onGrid = [pixelRatio](double coordinate) {
    return RoundHalfToEven(coordinate * pixelRatio) / pixelRatio;
  };
  return {onGrid(centre.x() + radius * std::cos(radians)), onGrid(centre.y() - radius * std::sin(radians))};
}

QColor FillColour(double value, const GaugeScale& scale) {
  if (LimitsRising(scale)) {
    if (value < scale.WarningLimit) return kSilver;
    if (value > scale.AlarmLimit) return kRed;
  } else {
    if (value < scale.AlarmLimit) return kRed;
    if (value > scale.WarningLimit) return kSilver;
  }
  return kOrange;
}

// The zones are painted one after the other, so an angle two zones share takes the later one's colour.
QColor BandColour(int angle, const GaugeScale& scale) {
  if (BandAllGood(scale)) return kBandGood;
  const int warningAngle = AngleOf(scale.WarningLimit, scale);
  const int alarmAngle = AngleOf(scale.AlarmLimit, scale);
  if (LimitsRising(scale)) {
    if (angle < alarmAngle) return kBandBad;
    return angle <= warningAngle ? kBandMiddle : kBandGood;
  }
  if (angle < warningAngle) return kBandGood;
  return angle < alarmAngle ? kBandMiddle : kBandBad;
}

}  // namespace korva
