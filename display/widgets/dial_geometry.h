#pragma once

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include "display/gauge_state.h"

namespace korva {

// Around the dial the picture behind the gauge shows through.
inline constexpr QColor kGaugeBackground{0, 0, 0, 0};
inline constexpr QColor kSilver{192, 192, 192};
inline constexpr QColor kOrange{255, 128, 0};
inline constexpr QColor kRed{255, 0, 0};
inline constexpr QColor kNavy{0, 0, 128};
inline constexpr QColor kGrey{128, 128, 128};
inline constexpr QColor kBandGood{0, 150, 0};
inline constexpr QColor kBandMiddle{150, 150, 0};
inline constexpr QColor kBandBad{150, 0, 0};

// Where the parts of a dial go. Every radius and box is a whole multiple of Step (or half of one),
// so the dial keeps its proportions at any size. Boxes run from their left up to their right edge.
struct DialGeometry {
  QPoint Centre;
  int Step = 0;
  int OutlineRadius = 0;
  int BandInner = 0;
  int BandOuter = 0;
  int NeedleInner = 0;
  int NeedleOuter = 0;
  QRect CaptionBox;
  QRect ValueBox;
};

DialGeometry DialGeometryAt(QPoint centre, int step);

// Degrees from the right end of the scale: Maximum at 0, Minimum at 180, anything beyond held at the ends.
int AngleOf(double value, const GaugeScale& scale);

// The point at `radius` and `angle` degrees (0 right, 90 up) from the centre, rounded halves to even onto
// the device pixels of a picture with `pixelRatio` of them to each pixel.
QPointF DialPoint(QPoint centre, double radius, double angle, double pixelRatio = 1);

// The dial's fill: silver, orange from either limit on, red past the alarm limit. With the alarm limit
// above the warning limit high values are bad, otherwise low ones.
QColor FillColour(double value, const GaugeScale& scale);

// The colour of the scale band's wedge at a whole angle.
QColor BandColour(int angle, const GaugeScale& scale);

}  // namespace korva
