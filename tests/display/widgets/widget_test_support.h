#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace korva::test {

// Parameterised cases named by their Name field in test listings.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.Name;
}

// Pictures compare equal whatever their format once made opaque.
inline QImage Opaque(const QImage& picture) { return picture.convertToFormat(QImage::Format_RGB32); }

// A part of a picture given in pixels, at any device pixel ratio.
inline QImage PartOf(const QImage& picture, const QRect& part) {
  const qreal ratio = picture.devicePixelRatio();
  return Opaque(picture).copy(QRect(part.topLeft() * ratio, part.size() * ratio));
}

// Whether the pixel holding a point given in pixels has the colour, at any device pixel ratio. Edges and
// wedges are antialiased, so a pixel well inside a part may keep a trace of what lies under it.
inline testing::AssertionResult ShowsColour(const QImage& picture, QPointF point, const QColor& expected) {
  constexpr int kTolerance = 3;
  const qreal ratio = picture.devicePixelRatio();
  const auto device = [ratio](double coordinate) { return static_cast<int>(std::floor(coordinate * ratio)); };
  const QColor actual = picture.pixelColor(device(point.x()), device(point.y()));
  const int difference =
      std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha())});
  if (difference <= kTolerance) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << point.x() << ", " << point.y() << ") is "
                                     << actual.name().toStdString() << ", not "
                                     << expected.name().toStdString();
}

// Whether two pictures have the same pixels, telling where they first differ if not.
inline testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected) {
  const QImage a = Opaque(actual);
  const QImage b = Opaque(expected);
  if (a.size() != b.size()) {
    return testing::AssertionFailure()
           << "sizes " << a.width() << "x" << a.height() << " and " << b.width() << "x" << b.height();
  }
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        return testing::AssertionFailure()
               << "device pixel (" << x << ", " << y << ") is " << a.pixelColor(x, y).name().toStdString()
               << ", not " << b.pixelColor(x, y).name().toStdString();
      }
    }
  }
  return testing::AssertionSuccess();
}

// How many device pixels of a box given in pixels have the colour.
inline int CountColour(const QImage& picture, const QRect& box, const QColor& colour) {
  const QImage part = PartOf(picture, box);
  int count = 0;
  for (int y = 0; y < part.height(); ++y) {
    for (int x = 0; x < part.width(); ++x) count += part.pixel(x, y) == colour.rgb();
  }
  return count;
}

}  // namespace korva::test
