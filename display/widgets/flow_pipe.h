#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace korva {

// A pipe of tiles that scrolls to show current flowing. It is its own image control and animates
// itself on one timer with the last rate and running flag given to it.
class FlowPipe : public QWidget {
  Q_OBJECT

 public:
  enum Orientation : std::uint8_t { Horizontal, Vertical };

  explicit FlowPipe(Orientation orientation, QWidget* parent = nullptr);

  // Rebuilds the pipe for its present size, still until it is set running, and starts its animation.
  void InitPipe();
  // Stops the animation and lets the tile go.
  void ReleasePipe();
  // One animation step: moves the pattern by Rate pixels, at most a third of a tile either way, or
  // blanks the pipe when it is not running.
  void PipeStep();

  // Where the tile pattern starts along the pipe, within one tile.
  int Offset = 0;
  QImage Tile;
  // Pixels the pattern moves per step as the display gives it: positive runs right or down.
  int Rate = 0;
  int TileCount = 0;
  QTimer Timer;
  bool Running = false;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage RenderTile(qreal ratio) const;
  void PaintTiles();
  QPoint AlongPipe(int position) const;

  Orientation orientation_;
  QImage picture_;
  // Where the tiles shown stand; nothing while the pipe shows empty.
  std::optional<int> paintedOffset_;
};

}  // namespace korva
