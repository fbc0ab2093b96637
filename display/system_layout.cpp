#include "display/system_layout.h"

#include <QtMath>
#include <algorithm>
#include <array>

#include "display/rounding.h"

namespace korva {

namespace {

constexpr int kPipeThickness = 19;
// Between the inset screen's frame and the status text, in artwork units: clear of the frame's
// stroke and its rounded corners.
constexpr qreal kScreenPadding = 6;

// A rectangle by its edges, right and bottom exclusive, as the layout arithmetic works on edges.
struct Cell {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  int MidX() const { return (Left + Right) / 2; }
  int MidY() const { return (Top + Bottom) / 2; }
  QRect Rect() const { return {Left, Top, Width(), Height()}; }
};

QRect Square(int left, int top, int size) { return {left, top, size, size}; }

// Offsets of the Port, middle and Starboard columns. With a single regulator its column and the
// middle one are centred, and the absent side's column lies outside the window.
std::array<double, 3> ColumnOffsets(int width, RegulatorPresence presence) {
  const double third = width / 3.0;
  const double twelfth = third / 4;
  const double half = width / 2.0;
  if (presence.first == presence.second) return {0, third, 2.0 * width / 3.0};
  if (presence.first) return {twelfth, half + twelfth, double(width)};
  return {-half, twelfth, half + twelfth};
}

// The offset is a real number; the edges are truncated toward zero, off-screen cells included.
Cell Moved(const Cell& cell, double dx, double dy) {
  return {static_cast<int>(cell.Left + dx), static_cast<int>(cell.Top + dy),
          static_cast<int>(cell.Right + dx), static_cast<int>(cell.Bottom + dy)};
}

// Pictures keep a 7.5% margin on every side so that neighbouring parts do not touch.
Cell Shrunk(const Cell& cell) {
  const int ex = static_cast<int>(cell.Width() * 0.5 * 15 / 100);
  const int ey = static_cast<int>(cell.Height() * 0.5 * 15 / 100);
  return {cell.Left + ex, cell.Top + ey, cell.Right - ex, cell.Bottom - ey};
}

// The pictures' order runs along the top row and then the bottom row.
PerPicture<Cell> Cells(QSize client, RegulatorPresence presence) {
  const Cell base{0, 0, client.width() / 3, client.height() / 2};
  const std::array<double, 3> columns = ColumnOffsets(client.width(), presence);
  const std::array<double, 2> rows{0, client.height() / 2.0};
  PerPicture<Cell> cells;
  for (std::size_t i = 0; i < kPictureCount; ++i) cells[i] = Shrunk(Moved(base, columns[i % 3], rows[i / 3]));
  return cells;
}

// A gauge's side: the cell's narrower side divided by `fit`.
int GaugeSize(const Cell& cell, double fit) {
  return RoundHalfToEven(std::min(cell.Height() / fit, cell.Width() / fit));
}

// The whole pixels inside the inset screen of the regulator artwork drawn in the cell, less the padding.
// Scaled by the fitted side over the artwork's, multiplied first, so an edge that falls on a whole
// pixel is not lost to rounding.
QRect StatusBox(const Cell& cell) {
  const QRectF artwork = FitArtwork(kPictureArtworkSize, QSizeF(cell.Width(), cell.Height()));
  const QRectF screen =
      kRegulatorScreen.adjusted(kScreenPadding, kScreenPadding, -kScreenPadding, -kScreenPadding);
  const auto placed = [&](QPointF point) {
    return QPointF(cell.Left + artwork.left() + point.x() * artwork.width() / kPictureArtworkSize.width(),
                   cell.Top + artwork.top() + point.y() * artwork.height() / kPictureArtworkSize.height());
  };
  const QPointF topLeft = placed(screen.topLeft());
  const QPointF bottomRight = placed(screen.bottomRight());
  const QPoint first(qCeil(topLeft.x()), qCeil(topLeft.y()));
  return {first, QPoint(qFloor(bottomRight.x()) - 1, qFloor(bottomRight.y()) - 1)};
}

// Three gauges in a row along the top of the picture; the status box, returned, goes on the screen
// under them.
QRect PlaceRegulator(const Cell& cell, const SideGauges& side, PerGauge<QRect>& gauges) {
  const int size = GaugeSize(cell, 2.75);
  const int top = cell.Top + size / 8;
  const int middleLeft = cell.MidX() - size / 2;
  At(gauges, side.RegulatorVoltage) = Square(middleLeft - size, top, size);
  At(gauges, side.RegulatorTemp) = Square(middleLeft, top, size);
  At(gauges, side.RegulatorFrs) = Square(middleLeft + size, top, size);
  return StatusBox(cell);
}

struct GaugeBlock {
  GaugeId TopLeft;
  GaugeId TopRight;
  GaugeId BottomLeft;
  GaugeId BottomRight;
};

GaugeBlock AlternatorBlock(const SideGauges& side) {
  return {side.AlternatorTemp, side.AlternatorField, side.AlternatorCurrent, side.Tachometer};
}

constexpr GaugeBlock kBatteryBlock{GaugeId::BatteryTemp, GaugeId::BatteryCurrent, GaugeId::BatteryVoltage,
                                   GaugeId::BatteryStateOfCharge};

// Four gauges meeting at the centre of the picture.
void PlaceBlock(const Cell& cell, int size, const GaugeBlock& block, PerGauge<QRect>& gauges) {
  const int x = cell.MidX();
  const int y = cell.MidY();
  At(gauges, block.TopLeft) = Square(x - size, y - size, size);
  At(gauges, block.TopRight) = Square(x, y - size, size);
  At(gauges, block.BottomLeft) = Square(x - size, y, size);
  At(gauges, block.BottomRight) = Square(x, y, size);
}

// A pipe across the gap between an alternator and the battery, at the battery's mid-height.
QRect AlternatorPipe(int left, int right, const Cell& battery) {
  return {left, (battery.Top + battery.Bottom - kPipeThickness) / 2, right - left, kPipeThickness};
}

QRect LoadPipe(const Cell& load, const Cell& battery) {
  return {(load.Left + load.Right - kPipeThickness) / 2, load.Bottom, kPipeThickness,
          battery.Top - load.Bottom};
}

}  // namespace

QRectF FitArtwork(QSizeF artwork, QSizeF picture) {
  const QSizeF fitted = artwork.scaled(picture, Qt::KeepAspectRatio);
  return {QPointF((picture.width() - fitted.width()) / 2, (picture.height() - fitted.height()) / 2), fitted};
}

SystemLayout LayOutSystem(QSize client, RegulatorPresence presence) {
  const PerPicture<Cell> cells = Cells(client, presence);
  SystemLayout layout;
  for (std::size_t i = 0; i < kPictureCount; ++i) layout.Pictures[i] = cells[i].Rect();

  const Cell& load = At(cells, PictureId::Load);
  const Cell& portAlternator = At(cells, PictureId::PortAlternator);
  const Cell& battery = At(cells, PictureId::Battery);
  const Cell& starAlternator = At(cells, PictureId::StarAlternator);

  layout.PortMessages = PlaceRegulator(At(cells, PictureId::PortRegulator), kPortGauges, layout.Gauges);
  layout.StarMessages = PlaceRegulator(At(cells, PictureId::StarRegulator), kStarGauges, layout.Gauges);

  const int loadSize = GaugeSize(load, 2.5);
  At(layout.Gauges, GaugeId::LoadCurrent) =
      Square((load.Left + load.Right - loadSize) / 2, load.MidY() - loadSize, loadSize);
  PlaceBlock(portAlternator, GaugeSize(portAlternator, 2.5), AlternatorBlock(kPortGauges), layout.Gauges);
  const int batterySize = GaugeSize(battery, 2.5);
  PlaceBlock(battery, batterySize, kBatteryBlock, layout.Gauges);
  PlaceBlock(starAlternator, batterySize, AlternatorBlock(kStarGauges), layout.Gauges);

  At(layout.Pipes, PipeId::PortAlternatorToBattery) =
      AlternatorPipe(portAlternator.Right, battery.Left, battery);
  At(layout.Pipes, PipeId::BatteryToLoad) = LoadPipe(load, battery);
  At(layout.Pipes, PipeId::StarAlternatorToBattery) =
      AlternatorPipe(battery.Right, starAlternator.Left, battery);
  return layout;
}

}  // namespace korva
