#pragma once

#include <QImage>
#include <QWidget>

namespace korva {

// The image control a gauge draws into: it shows the last picture handed to it, at the picture's own
// size, until the next one. Its hint is its tooltip.
class GaugeImage : public QWidget {
  Q_OBJECT

 public:
  explicit GaugeImage(QWidget* parent = nullptr);

  void ShowPicture(const QImage& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace korva
