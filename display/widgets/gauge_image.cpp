#include "display/widgets/gauge_image.h"

#include <QPainter>

namespace korva {

GaugeImage::GaugeImage(QWidget* parent) : QWidget(parent) {}

// The picture is finished before it arrives, so one repaint swaps it whole.
void GaugeImage::ShowPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void GaugeImage::paintEvent(QPaintEvent*) { QPainter(this).drawImage(0, 0, picture_); }

}  // namespace korva
