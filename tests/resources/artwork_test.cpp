#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>
#include <QtGlobal>
#include <cstdlib>
#include <utility>

#include "display/system_layout.h"

namespace {

struct Artwork {
  const char* Name;
  QSize Size;
};

constexpr QSize kPictureSize(600, 500);
const Artwork kPictures[] = {
    {"port_regulator", kPictureSize},  {"star_regulator", kPictureSize}, {"port_alternator", kPictureSize},
    {"star_alternator", kPictureSize}, {"battery", kPictureSize},        {"load", kPictureSize},
};
const Artwork kTiles[] = {{"pipe_horizontal", QSize(45, 19)}, {"pipe_vertical", QSize(19, 45)}};
const Artwork kBanner = {"about", QSize(383, 91)};
const Artwork kIcon = {"korva-tav-icon", QSize(64, 64)};

QString ResourcePath(const char* name) { return QStringLiteral(":/artwork/%1.svg").arg(QLatin1String(name)); }

// The SVG module reports what it cannot draw (unknown elements, missing references) as warnings
// and then renders without it, so a picture can look fine in a browser yet lose parts in the program.
QStringList gSvgWarnings;
QtMessageHandler gPreviousHandler = nullptr;

void CollectSvgWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (context.category != nullptr && QByteArray(context.category).startsWith("qt.svg")) {
    gSvgWarnings << message;
    return;
  }
  if (gPreviousHandler != nullptr) gPreviousHandler(type, context, message);
}

class SvgWarningCatcher {
 public:
  SvgWarningCatcher() {
    gSvgWarnings.clear();
    gPreviousHandler = qInstallMessageHandler(CollectSvgWarnings);
  }
  ~SvgWarningCatcher() { qInstallMessageHandler(gPreviousHandler); }
  SvgWarningCatcher(const SvgWarningCatcher&) = delete;
  SvgWarningCatcher& operator=(const SvgWarningCatcher&) = delete;
};

QImage Render(QSvgRenderer& renderer, QSize size) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  return image;
}

// Loads and renders one artwork at its default size, failing the test on any problem on the way.
QImage LoadAndRender(const Artwork& artwork) {
  SvgWarningCatcher catcher;
  QSvgRenderer renderer(ResourcePath(artwork.Name));
  EXPECT_TRUE(renderer.isValid()) << artwork.Name;
  EXPECT_EQ(renderer.defaultSize(), artwork.Size) << artwork.Name;
  EXPECT_EQ(renderer.viewBox(), QRect(QPoint(0, 0), artwork.Size)) << artwork.Name;
  QImage image = Render(renderer, artwork.Size);
  EXPECT_TRUE(gSvgWarnings.isEmpty()) << artwork.Name << ": " << gSvgWarnings.join("; ").toStdString();
  return image;
}

bool Near(QRgb a, QRgb b, int tolerance) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

double OpaqueShare(const QImage& image) {
  qint64 opaque = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 128) ++opaque;
  return double(opaque) / double(qint64(image.width()) * image.height());
}

QRect OpaqueBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 128) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

void ExpectTransparentCorners(const QImage& image, const char* name) {
  const int last = 4;
  for (int dy = 0; dy < last; ++dy) {
    for (int dx = 0; dx < last; ++dx) {
      EXPECT_EQ(qAlpha(image.pixel(dx, dy)), 0) << name << " top left";
      EXPECT_EQ(qAlpha(image.pixel(image.width() - 1 - dx, dy)), 0) << name << " top right";
      EXPECT_EQ(qAlpha(image.pixel(dx, image.height() - 1 - dy)), 0) << name << " bottom left";
      EXPECT_EQ(qAlpha(image.pixel(image.width() - 1 - dx, image.height() - 1 - dy)), 0)
          << name << " bottom right";
    }
  }
}

TEST(Artwork, EveryFileIsSmallHandWrittenVector) {
  QList<Artwork> all(std::begin(kPictures), std::end(kPictures));
  all << kTiles[0] << kTiles[1] << kBanner << kIcon;
  for (const Artwork& artwork : all) {
    QFile file(ResourcePath(artwork.Name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << artwork.Name;
    const QByteArray text = file.readAll();
    EXPECT_LT(text.size(), 32 * 1024) << artwork.Name;
    EXPECT_FALSE(text.contains("<image")) << artwork.Name << " embeds a bitmap";
    EXPECT_FALSE(text.contains("base64")) << artwork.Name << " embeds data";
    // The SVG module skips these without a word, and text would depend on the fonts installed.
    for (const char* unsupported :
         {"<clipPath", "<mask", "<filter", "<pattern", "<symbol", "<foreignObject", "<text"})
      EXPECT_FALSE(text.contains(unsupported)) << artwork.Name << " uses " << unsupported;
  }
}

// A rounded tile that fills its square, so it reads as one shape at 16 pixels as at 256.
TEST(Artwork, TheWindowIconIsAFilledRoundedSquare) {
  const QImage icon = LoadAndRender(kIcon);
  EXPECT_GT(OpaqueShare(icon), 0.8);
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << "square corners";
  EXPECT_EQ(OpaqueBounds(icon), QRect(2, 2, 60, 60));
  SvgWarningCatcher catcher;
  QSvgRenderer renderer(ResourcePath(kIcon.Name));
  EXPECT_GT(OpaqueShare(Render(renderer, QSize(16, 16))), 0.7);
}

TEST(Artwork, PicturesAreLargeObjectsOnTransparentGround) {
  for (const Artwork& artwork : kPictures) {
    const QImage image = LoadAndRender(artwork);
    ExpectTransparentCorners(image, artwork.Name);
    EXPECT_GT(OpaqueShare(image), 0.45) << artwork.Name << " fills too little of its frame";
    const QRect bounds = OpaqueBounds(image);
    EXPECT_GE(bounds.width(), image.width() * 85 / 100) << artwork.Name;
    EXPECT_GE(bounds.height(), image.height() * 80 / 100) << artwork.Name;
  }
}

TEST(Artwork, PicturesStayOpaqueUnderTheGauges) {
  // Gauges and the regulators' status text are drawn over the middle of each picture: a hole
  // there would show the window through the gauge faces.
  for (const Artwork& artwork : kPictures) {
    const QImage image = LoadAndRender(artwork);
    const QPoint centre(image.width() / 2, image.height() / 2);
    EXPECT_EQ(qAlpha(image.pixel(centre)), 255) << artwork.Name;
  }
}

TEST(Artwork, RegulatorStatusAreaIsPlainAndLight) {
  // The status text is drawn over the lower part of the regulator pictures: the ground there
  // must be light and even so dark text stays readable.
  for (const char* name : {"port_regulator", "star_regulator"}) {
    const QImage image = LoadAndRender({name, kPictureSize});
    const QRect area(70, 210, 460, 220);
    int darkest = 255;
    int lightest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        const QRgb pixel = image.pixel(x, y);
        ASSERT_EQ(qAlpha(pixel), 255) << name;
        darkest = qMin(darkest, qGray(pixel));
        lightest = qMax(lightest, qGray(pixel));
      }
    }
    EXPECT_GT(darkest, 180) << name;
    EXPECT_LT(lightest - darkest, 50) << name;
  }
}

// Starboard artwork is port artwork mirrored (only the side accent colour differs), so the shapes,
// seen through their coverage, must match pixel for pixel.
TEST(Artwork, StarboardMirrorsPort) {
  for (const auto& pair :
       {std::pair{"port_regulator", "star_regulator"}, std::pair{"port_alternator", "star_alternator"}}) {
    const QImage port = LoadAndRender({pair.first, kPictureSize});
    const QImage star = LoadAndRender({pair.second, kPictureSize}).mirrored(true, false);
    qint64 different = 0;
    for (int y = 0; y < port.height(); ++y)
      for (int x = 0; x < port.width(); ++x)
        if (std::abs(qAlpha(port.pixel(x, y)) - qAlpha(star.pixel(x, y))) > 8) ++different;
    EXPECT_LT(different, qint64(port.width()) * port.height() / 1000) << pair.second;
  }
}

// The layout puts the status lines on the regulators' inset screen by the screen's rectangle, so the
// artwork must draw the screen's frame along that rectangle, mirrored or not.
TEST(Artwork, RegulatorScreenIsWhereTheLayoutPutsTheStatusLines) {
  for (const char* name : {"port_regulator", "star_regulator"}) {
    QSvgRenderer renderer(ResourcePath(name));
    ASSERT_TRUE(renderer.elementExists(QStringLiteral("screen"))) << name;
    // The bounds take in the frame's stroke, a little over a unit wide, half on either side of the line.
    const QRectF drawn = renderer.transformForElement(QStringLiteral("screen"))
                             .mapRect(renderer.boundsOnElement(QStringLiteral("screen")));
    const QRectF& screen = korva::kRegulatorScreen;
    const std::pair<double, double> edges[] = {{drawn.left(), screen.left()},
                                               {drawn.top(), screen.top()},
                                               {drawn.right(), screen.right()},
                                               {drawn.bottom(), screen.bottom()}};
    for (const auto& [artwork, layout] : edges) EXPECT_NEAR(artwork, layout, 1) << name;
  }
}

TEST(Artwork, BannerHasItsSizeAndTransparentGround) {
  const QImage image = LoadAndRender(kBanner);
  ExpectTransparentCorners(image, kBanner.Name);
  EXPECT_GT(OpaqueShare(image), 0.15);
  const QRect bounds = OpaqueBounds(image);
  EXPECT_GE(bounds.width(), image.width() * 90 / 100);
}

TEST(Artwork, HorizontalPipeTileJoinsSeamlessly) {
  const QImage tile = LoadAndRender(kTiles[0]);
  const int last = tile.width() - 1;
  int opaqueRows = 0;
  for (int y = 0; y < tile.height(); ++y) {
    EXPECT_TRUE(Near(tile.pixel(0, y), tile.pixel(last, y), 2)) << "row " << y;
    EXPECT_TRUE(Near(tile.pixel(0, y), tile.pixel(1, y), 2)) << "row " << y;
    EXPECT_TRUE(Near(tile.pixel(last, y), tile.pixel(last - 1, y), 2)) << "row " << y;
    if (qAlpha(tile.pixel(0, y)) == 255) ++opaqueRows;
  }
  EXPECT_GE(opaqueRows, 11) << "the conduit is too thin";
  bool markerVisible = false;
  for (int y = 0; y < tile.height(); ++y)
    if (!Near(tile.pixel(tile.width() / 2, y), tile.pixel(0, y), 40)) markerVisible = true;
  EXPECT_TRUE(markerVisible) << "no flow marker to show motion";
}

TEST(Artwork, VerticalPipeTileIsTheHorizontalTransposed) {
  const QImage horizontal = LoadAndRender(kTiles[0]);
  const QImage vertical = LoadAndRender(kTiles[1]);
  for (int y = 0; y < vertical.height(); ++y)
    for (int x = 0; x < vertical.width(); ++x)
      ASSERT_TRUE(Near(vertical.pixel(x, y), horizontal.pixel(y, x), 3)) << x << "," << y;
}

TEST(Artwork, PicturesScaleDownToGaugeCells) {
  for (const Artwork& artwork : kPictures) {
    SvgWarningCatcher catcher;
    QSvgRenderer renderer(ResourcePath(artwork.Name));
    const QImage small = Render(renderer, QSize(340, 283));
    EXPECT_GT(OpaqueShare(small), 0.45) << artwork.Name;
    EXPECT_TRUE(gSvgWarnings.isEmpty()) << artwork.Name;
  }
}

}  // namespace
