#include "display/widgets/lines_font.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QtMath>
#include <algorithm>

namespace korva {
namespace {

// Text boxes stack lines a whole number of pixels apart, the exact spacing rounded up; the whole-pixel
// metrics round on their own and may come out larger still.
int LinePitch(const QFont& font) {
  return std::max(QFontMetrics(font).lineSpacing(), qCeil(QFontMetricsF(font).lineSpacing()));
}

}  // namespace

// The em, which the pixel size sets, is smaller than the line spacing: start there and go down.
QFont FontForLines(QFont font, int lines, int height) {
  int size = std::max(1, height / lines);
  font.setPixelSize(size);
  while (size > 1 && LinePitch(font) * lines > height) font.setPixelSize(--size);
  return font;
}

}  // namespace korva
