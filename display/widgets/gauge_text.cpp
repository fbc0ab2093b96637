/*
 * Fits bold text to a pixel cell height and into boxes, draws it centred, and formats one-decimal
 * numbers. CellFont measures the family once at a large reference size, takes the nearest whole
 * pixel size, and keeps the leftover ratio in scale_, which every width, height and drawing call
 * applies.
 */
#include "display/widgets/gauge_text.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace korva {
namespace {

// Large enough that the cell height measured at it gives the font's proportions to a fraction of a pixel.
constexpr int kReferencePixels = 200;

}  // namespace

CellFont::CellFont(const QString& family, double cellHeight) : font_(family) {
  font_.setBold(true);
  font_.setPixelSize(kReferencePixels);
  const double cellPerPixel = QFontMetricsF(font_).height() / kReferencePixels;
  // The floor of one pixel keeps a tiny or zero cell height from asking for a zero size.
  font_.setPixelSize(std::max(1, static_cast<int>(std::lround(cellHeight / cellPerPixel))));
  scale_ = cellHeight / QFontMetricsF(font_).height();
}

double CellFont::CellHeight() const { return QFontMetricsF(font_).height() * scale_; }

double CellFont::TextWidth(const QString& text) const {
  return QFontMetricsF(font_).horizontalAdvance(text) * scale_;
}

void CellFont::Draw(QPainter& painter, QPointF topLeft, const QString& text) const {
  painter.save();
  painter.translate(topLeft);
  painter.scale(scale_, scale_);
  painter.setFont(font_);
  // The baseline sits one ascent down, so topLeft is the top of the cell.
  painter.drawText(QPointF(0, QFontMetricsF(font_).ascent()), text);
  painter.restore();
}

CellFont TextBoxFont(const QString& text, QSize box) {
  const CellFont arial(QStringLiteral("Arial"), box.height());
  if (arial.TextWidth(text) <= box.width()) return arial;
  const CellFont narrow(QStringLiteral("Arial Narrow"), box.height());
  const double narrowWidth = narrow.TextWidth(text);
  if (narrowWidth <= box.width()) return narrow;
  // Width grows with cell height, so shrinking by width over narrowWidth fits: a 100×20 box with
  // text 125 wide gives cell 16.
  return {QStringLiteral("Arial Narrow"), std::trunc(box.width() * box.height() / narrowWidth)};
}

void DrawTextBox(QPainter& painter, const QRect& box, const QColor& colour, const QString& text) {
  const CellFont font = TextBoxFont(text, box.size());
  const QPointF topLeft(std::nearbyint(box.x() + box.width() / 2.0 - font.TextWidth(text) / 2),
                        std::nearbyint(box.y() + box.height() / 2.0 - font.CellHeight() / 2));
  painter.save();
  painter.setClipRect(box);
  painter.setPen(colour);
  font.Draw(painter, topLeft, text);
  painter.restore();
}

QString OneDecimalText(double value) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // Five significant digits first: 12345.67 becomes 12346, shown as "12346.0".
  const double fiveDigits = QString::number(value, 'g', 5).toDouble();
  return locale.toString(fiveDigits, 'f', 1);
}

}  // namespace korva
