#include "display/widgets/dial_gauge.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <limits>

#include "display/widgets/gauge_text.h"

namespace korva {
namespace {

constexpr QColor kOutline{0, 0, 0};
constexpr QColor kNeedle{255, 255, 255};
constexpr int kOutlineWidth = 2;
// A dial that is not live has no fill; among the fill colours of its layers, transparent stands for that.
constexpr QRgb kNoFill = 0;

// A circle with its bottom cut off by a chord 6 steps below the centre: the arc runs counterclockwise
// from 323 to 217 degrees and the chord closes it.
QPainterPath OutlinePath(const DialGeometry& dial) {
  const int radius = dial.OutlineRadius;
  const QRectF circle(dial.Centre.x() - radius, dial.Centre.y() - radius, 2 * radius, 2 * radius);
  QPainterPath path;
  path.arcMoveTo(circle, 323);
  path.arcTo(circle, 323, 254);
  path.closeSubpath();
  return path;
}

// The one-degree wedges from angle `first` to `last` between two radii, filled and outlined in one
// colour. They are drawn as one polygon through the wedges' own corners, so neighbours leave no
// antialiased seam between them.
void PaintWedges(QPainter& painter, const DialGeometry& dial, int first, int last, int inner, int outer,
                 const QColor& colour) {
  const double ratio = painter.device()->devicePixelRatioF();
  QPolygonF corners;
  for (int edge = first; edge <= last + 1; ++edge) {
    corners << DialPoint(dial.Centre, outer, edge - 0.5, ratio);
  }
  for (int edge = last + 1; edge >= first; --edge) {
    corners << DialPoint(dial.Centre, inner, edge - 0.5, ratio);
  }
  painter.setPen(QPen(colour, 1));
  painter.setBrush(colour);
  painter.drawPolygon(corners);
}

// The 181 wedges of the scale band, each run of one colour at a time.
void PaintBand(QPainter& painter, const DialGeometry& dial, const GaugeScale& scale) {
  int first = 0;
  for (int angle = 0; angle <= 180; ++angle) {
    const QColor colour = BandColour(angle, scale);
    if (angle == 180 || BandColour(angle + 1, scale) != colour) {
      PaintWedges(painter, dial, first, angle, dial.BandInner, dial.BandOuter, colour);
      first = angle + 1;
    }
  }
}

QImage BlankPicture(QSize pixels, qreal pixelRatio) {
  QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
  picture.setDevicePixelRatio(pixelRatio);
  picture.fill(kGaugeBackground);
  return picture;
}

// Display values for whole-number gauges are whole already; the clamp only keeps a stray one in range.
std::int32_t WholeValue(double value) {
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::nearbyint(std::clamp(value, kLowest, kHighest)));
}

}  // namespace

void TGauge::AttachGauge(GaugeImage* image) {
  Image = image;
  const qreal ratio = image->devicePixelRatioF();
  Bitmap = BlankPicture(image->size() * ratio, ratio);
  CentreX = image->width() / 2;
  CentreY = image->height() / 2;
  Step = image->width() / 20;
  Colour = kSilver;
  Live = false;
  Shown = false;
  shownKey_.reset();
}

void TGauge::SetGaugeValue(std::int32_t value) {
  Value = value;
  Draw(QString::number(value) + UnitText);
}

void TGauge::SetGaugeReal(double value) {
  Value = value;
  Draw(OneDecimalText(value) + UnitText);
}

void TGauge::Draw(const QString& valueText) {
  const bool drawn = Shown && !Bitmap.isNull();
  if (drawn && Live) Colour = FillColour(Value, Scale());
  const PictureKey key{CurrentLayerKey(),      Image, drawn, Live, Colour.rgb(), valueText,
                       AngleOf(Value, Scale())};
  if (key == shownKey_) return;
  shownKey_ = key;
  if (drawn) {
    Bitmap = DialLayer();
    if (Live) PaintReading(valueText);
  } else {
    Bitmap.fill(kGaugeBackground);
  }
  Image->ShowPicture(Bitmap);
}

TGauge::LayerKey TGauge::CurrentLayerKey() const {
  return {.Pixels = Bitmap.size(),
          .PixelRatio = Bitmap.devicePixelRatio(),
          .Centre = {CentreX, CentreY},
          .Step = Step,
          .Scale = Scale(),
          .Caption = Caption};
}

const QImage& TGauge::DialLayer() {
  const LayerKey key = CurrentLayerKey();
  if (key != layerKey_) {
    layers_.clear();
    layerKey_ = key;
  }
  QImage& layer = layers_[Live ? Colour.rgb() : kNoFill];
  if (layer.isNull()) layer = PaintDialLayer();
  return layer;
}

QImage TGauge::PaintDialLayer() const {
  QImage layer = BlankPicture(Bitmap.size(), Bitmap.devicePixelRatio());
  QPainter painter(&layer);
  painter.setRenderHint(QPainter::Antialiasing);
  const DialGeometry dial = Geometry();
  const QPainterPath outline = OutlinePath(dial);
  if (!Live) {
    painter.strokePath(outline, QPen(kGrey, kOutlineWidth));
    DrawTextBox(painter, dial.CaptionBox, kGrey, Caption);
    return layer;
  }
  painter.fillPath(outline, Colour);
  painter.strokePath(outline, QPen(kOutline, kOutlineWidth));
  DrawTextBox(painter, dial.CaptionBox, kNavy, Caption);
  PaintBand(painter, dial, Scale());
  return layer;
}

// The value text and the needle: the only parts that follow the value from one draw to the next.
void TGauge::PaintReading(const QString& valueText) {
  QPainter painter(&Bitmap);
  painter.setRenderHint(QPainter::Antialiasing);
  const DialGeometry dial = Geometry();
  DrawTextBox(painter, dial.ValueBox, kNavy, valueText);
  const int needle = AngleOf(Value, Scale());
  PaintWedges(painter, dial, needle - 1, needle + 1, dial.NeedleInner, dial.NeedleOuter, kNeedle);
}

void ShowGaugeReading(TGauge& gauge, const GaugeFace& face, const GaugeReading& reading) {
  gauge.Shown = reading.Shown;
  gauge.Live = reading.Live;
  gauge.Minimum = reading.Scale.Minimum;
  gauge.Maximum = reading.Scale.Maximum;
  gauge.WarningLimit = reading.Scale.WarningLimit;
  gauge.AlarmLimit = reading.Scale.AlarmLimit;
  gauge.Caption = face.Caption;
  gauge.UnitText = face.UnitText;
  if (face.OneDecimal) {
    gauge.SetGaugeReal(reading.Value);
  } else {
    gauge.SetGaugeValue(WholeValue(reading.Value));
  }
}

}  // namespace korva
