#include "app/picture_image.h"

#include <QPainter>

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
    const QSizeF artwork = renderer_.defaultSize().scaled(size(), Qt::KeepAspectRatio);
    const QPointF corner((width() - artwork.width()) / 2, (height() - artwork.height()) / 2);
    renderer_.render(&painter, QRectF(corner, artwork));
  }
  QPainter(this).drawImage(0, 0, rendered_);
}

}  // namespace korva
