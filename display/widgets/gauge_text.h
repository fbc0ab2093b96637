#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>

class QPainter;

namespace korva {

// A bold font whose cell (ascent plus descent, internal leading included) is an exact number of
// pixels. Qt resolves fonts to whole pixel sizes, whose cells fall between whole pixels, so the font
// takes the nearest size and the text is scaled the rest of the way.
class CellFont {
 public:
  CellFont(const QString& family, double cellHeight);

  QString Family() const { return font_.family(); }
  double CellHeight() const;
  double TextWidth(const QString& text) const;
  void Draw(QPainter& painter, QPointF topLeft, const QString& text) const;

 private:
  QFont font_;
  double scale_ = 1;
};

// The font of a text box: bold Arial as tall as the box, Arial Narrow if that is too wide, and smaller
// still if even that is.
CellFont TextBoxFont(const QString& text, QSize box);

// The text centred in the box, clipped to it, on a transparent background.
void DrawTextBox(QPainter& painter, const QRect& box, const QColor& colour, const QString& text);

// A real value with one decimal and the user's decimal separator, cut to five significant digits.
QString OneDecimalText(double value);

}  // namespace korva
