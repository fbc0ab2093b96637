#pragma once

#include <QColor>
#include <QImage>
#include <QRgb>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>

#include "display/gauge_state.h"
#include "display/widgets/dial_geometry.h"
#include "display/widgets/gauge_image.h"

namespace korva {

// A half-circle dial gauge bound to one image control. Setting a value redraws the whole picture from
// the fields below and hands it to the image.
class TGauge {
 public:
  // Binds the gauge to the image at the image's present size, not shown and not live. Nothing is drawn:
  // the image keeps its old picture until the next value.
  void AttachGauge(GaugeImage* image);
  // Store the value and redraw an attached gauge, writing the value as a whole number or with one decimal.
  void SetGaugeValue(std::int32_t value);
  void SetGaugeReal(double value);

  GaugeImage* Image = nullptr;
  int CentreX = 0;
  int CentreY = 0;
  int Step = 0;
  double Value = 0;
  double Minimum = 0;
  double Maximum = 0;
  double WarningLimit = 0;
  double AlarmLimit = 0;
  QColor Colour = kSilver;
  QString Caption;
  QString UnitText;
  bool Live = false;
  bool Shown = false;
  QImage Bitmap;

 private:
  // What the dial's unchanging parts (outline, caption and band) are drawn from, besides the fill.
  struct LayerKey {
    QSize Pixels;
    qreal PixelRatio = 1;
    QPoint Centre;
    int Step = 0;
    GaugeScale Scale;
    QString Caption;

    bool operator==(const LayerKey&) const = default;
  };

  // Everything a drawn picture depends on. The display redraws every gauge on every tick; a picture
  // that would come out the same is neither drawn again nor handed to the image again.
  struct PictureKey {
    LayerKey Layer;
    const GaugeImage* Image = nullptr;
    bool Shown = false;
    bool Live = false;
    QRgb Fill = 0;
    QString ValueText;
    int Needle = 0;

    bool operator==(const PictureKey&) const = default;
  };

  void Draw(const QString& valueText);
  LayerKey CurrentLayerKey() const;
  const QImage& DialLayer();
  QImage PaintDialLayer() const;
  void PaintReading(const QString& valueText);
  GaugeScale Scale() const { return {Minimum, Maximum, WarningLimit, AlarmLimit}; }
  DialGeometry Geometry() const { return DialGeometryAt({CentreX, CentreY}, Step); }

  // A value crossing a limit or a sensor coming and going changes only the fill, so a layer is kept
  // for each fill met.
  LayerKey layerKey_;
  std::optional<PictureKey> shownKey_;
  std::map<QRgb, QImage> layers_;
};

// Applies one display tick's reading to a gauge: flags, scale and texts, then the value, which redraws it.
void ShowGaugeReading(TGauge& gauge, const GaugeFace& face, const GaugeReading& reading);

}  // namespace korva
