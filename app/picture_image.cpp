#include "app/picture_image.h"

#include <QPainter>

#include "display/system_layout.h"

namespace korva {

PictureImage::PictureImage(const QString& artwork, QWidget* parent) : QWidget(parent), renderer_(artwork) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PictureImage::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  if (rendered_.size() != pixels) {
    rendered_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    rendered_.setDevicePixelRatio(ratio);
    rendered_.fill(Qt::transparent);
    QPainter painter(&rendered_);
    // Fitted as the layout fits it, which puts the status boxes on the regulators' inset screens.
    renderer_.render(&painter, FitArtwork(renderer_.defaultSize(), size()));
  }
  QPainter(this).drawImage(0, 0, rendered_);
}

}  // namespace korva
