#pragma once

#include <QFont>

namespace korva {

// The font at the largest whole pixel size whose lines, spaced as text boxes space them, fit `lines`
// to `height` pixels; at least one pixel.
QFont FontForLines(QFont font, int lines, int height);

}  // namespace korva
