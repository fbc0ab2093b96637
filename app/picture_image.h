#pragma once

#include <QImage>
#include <QSvgRenderer>
#include <QWidget>

namespace korva {

// One of the large pictures of the system: artwork drawn to fit its control, its proportions kept,
// rendered once per size and pixel ratio.
class PictureImage : public QWidget {
  Q_OBJECT

 public:
  PictureImage(const QString& artwork, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSvgRenderer renderer_;
  QImage rendered_;
};

}  // namespace korva
