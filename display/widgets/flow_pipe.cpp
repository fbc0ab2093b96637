#include "display/widgets/flow_pipe.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>
#include <algorithm>
#include <chrono>

#include "display/widgets/button_face.h"

namespace korva {
namespace {

constexpr int kTileLength = 45;
constexpr int kPipeThickness = 19;
// A step of half a tile or more reads as standing still or running backwards, as a wheel on film does:
// a third of a tile at most keeps a strong current visibly flowing its own way.
constexpr int kLongestStep = kTileLength / 3;
constexpr std::chrono::milliseconds kStepInterval{100};

}  // namespace

FlowPipe::FlowPipe(Orientation orientation, QWidget* parent)
    : QWidget(parent), Timer(this), orientation_(orientation) {
  connect(&Timer, &QTimer::timeout, this, &FlowPipe::PipeStep);
}

void FlowPipe::InitPipe() {
  Offset = 0;
  Running = false;
  Rate = 0;
  const qreal ratio = devicePixelRatioF();
  picture_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  picture_.setDevicePixelRatio(ratio);
  picture_.fill(ButtonFace());
  Tile = RenderTile(ratio);
  TileCount = (orientation_ == Horizontal ? width() : height()) / kTileLength;
  PaintTiles();
  paintedOffset_ = Offset;
  update();
  Timer.start(kStepInterval);
}

void FlowPipe::ReleasePipe() {
  Timer.stop();
  Tile = QImage();
}

// A still or stopped pipe that already shows its picture is not repainted: ten steps a second on three
// pipes would otherwise keep the window busy for nothing.
void FlowPipe::PipeStep() {
  std::optional<int> offset;
  if (Running) {
    const int step = std::clamp(Rate, -kLongestStep, kLongestStep);
    // The pattern repeats every tile, so the offset wraps round it and every step moves it evenly.
    Offset = ((Offset + step) % kTileLength + kTileLength) % kTileLength;
    offset = Offset;
  }
  if (offset == paintedOffset_) return;
  paintedOffset_ = offset;
  if (offset) {
    PaintTiles();
  } else {
    picture_.fill(ButtonFace());
  }
  update();
}

void FlowPipe::paintEvent(QPaintEvent*) { QPainter(this).drawImage(0, 0, picture_); }

// On the button face, so the tiles cover what they are drawn over whatever their own transparency; in
// whole device pixels rounded up, so at a fractional pixel ratio neighbouring tiles overlap, not gap.
QImage FlowPipe::RenderTile(qreal ratio) const {
  const QSizeF size =
      orientation_ == Horizontal ? QSizeF(kTileLength, kPipeThickness) : QSizeF(kPipeThickness, kTileLength);
  QImage tile(qCeil(size.width() * ratio), qCeil(size.height() * ratio), QImage::Format_ARGB32_Premultiplied);
  tile.setDevicePixelRatio(ratio);
  tile.fill(ButtonFace());
  QPainter painter(&tile);
  const char* artwork =
      orientation_ == Horizontal ? ":/artwork/pipe_horizontal.svg" : ":/artwork/pipe_vertical.svg";
  QSvgRenderer(QString::fromLatin1(artwork))
      .render(&painter, QRectF(QPointF(0, 0), tile.deviceIndependentSize()));
  return tile;
}

// Whole tiles over the whole pipe, the first starting before the pipe does, so nothing of an earlier
// picture (a stopped pipe's blank, an older offset) shows through at either end.
void FlowPipe::PaintTiles() {
  if (picture_.isNull()) return;  // a pipe squeezed to nothing has nowhere to draw
  QPainter painter(&picture_);
  for (int i = -1; i <= TileCount; ++i) painter.drawImage(AlongPipe(Offset + i * kTileLength), Tile);
}

QPoint FlowPipe::AlongPipe(int position) const {
  return orientation_ == Horizontal ? QPoint(position, 0) : QPoint(0, position);
}

}  // namespace korva
