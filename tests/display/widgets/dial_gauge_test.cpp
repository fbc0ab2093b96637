/*
 * Checks the dial gauge's drawing by reading pixels back from its bitmap. The fixture attaches a
 * TGauge to a 124-pixel GaugeImage, which matches a dial centred at (62, 62) with step 6. Each
 * test passes a face, scale and value through ShowGaugeReading. It then samples single points by
 * radius and angle, compares the value and caption boxes with the same text drawn alone by
 * DrawTextBox, or reads the bitmap's cacheKey to tell whether a draw happened. The default locale
 * is set to English for each test and restored afterwards.
 */
#include "display/widgets/dial_gauge.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QPainter>
#include <QtMath>
#include <cmath>
#include <vector>

#include "display/widgets/gauge_text.h"
#include "tests/display/widgets/widget_test_support.h"

namespace korva {
namespace {

using test::CountColour;
using test::PartOf;
using test::SamePixels;
using test::ShowsColour;

// Scales read minimum, maximum, warning and alarm. Voltage and current put both limits past the
// maximum, so their whole band is good.
constexpr GaugeScale kVoltage{0, 32, 33, 34};
// Warning below alarm: high temperatures are the bad end.
constexpr GaugeScale kTemperature{0, 130, 60, 90};
// Warning above alarm: low charge is the bad end.
constexpr GaugeScale kStateOfCharge{0, 100, 50, 30};
constexpr GaugeScale kAlternatorCurrent{0, 250, 251, 252};
constexpr QColor kWhite{255, 255, 255};
constexpr QColor kBlack{0, 0, 0};

// The unit is appended to the printed value in the value box, as in 13.8V.
const GaugeFace kVoltageFace{QStringLiteral("VOLTAGE"), QStringLiteral("V"), true, {}};
const GaugeFace kTemperatureFace{QStringLiteral("TEMP"), QString::fromUtf8("°C"), false, {}};
const GaugeFace kStateOfChargeFace{QStringLiteral("SOC"), QStringLiteral("%"), false, {}};
const GaugeFace kCurrentFace{QStringLiteral("CURRENT"), QStringLiteral("A"), false, {}};

// Radii of a 124-pixel dial (step 6) where only one part shows.
constexpr double kBandRadius = 48;          // band 42..54
// At step 6 the needle runs from 39 to 57 and the band from 42 to 54. So 40.5 meets the needle but
// not the band, and 36 lies inside both.
constexpr double kNeedleOnlyRadius = 40.5;  // needle from 39, band from 42
constexpr double kInsideNeedleRadius = 36;
// Between the value box and the caption box, where only the fill shows.
constexpr QPointF kFillOnly{62.5, 65.5};
// The outline's radius of 60 puts its top 60 above the centre at 62, in the row at y 2.
constexpr QPointF kOutlineTop{62.5, 2.5};

// The picture that DrawTextBox gives the text on a plain background, to compare a gauge's box with.
QImage TextOn(const QImage& like, const QRect& box, const QColor& colour, const QString& text,
              const QColor& background) {
  // The same size and pixel ratio make PartOf cut the same device pixels from the reference and
  // from the gauge's bitmap.
  QImage reference(like.size(), QImage::Format_ARGB32_Premultiplied);
  reference.setDevicePixelRatio(like.devicePixelRatio());
  reference.fill(background);
  QPainter painter(&reference);
  DrawTextBox(painter, box, colour, text);
  return reference;
}

// What a gauge bitmap holds when nothing is shown.
QImage Blank(QSize pixels) {
  QImage blank(pixels, QImage::Format_ARGB32_Premultiplied);
  blank.fill(kGaugeBackground);
  return blank;
}

class DialGaugeTest : public testing::Test {
 protected:
  DialGaugeTest() {
    // English gives a dot as the decimal separator, which texts such as "13.8V" rely on.
    QLocale::setDefault(QLocale(QLocale::English));
    image_.resize(124, 124);
    // Attached after the resize, so the gauge takes the 124-pixel size.
    gauge_.AttachGauge(&image_);
  }
  ~DialGaugeTest() override { QLocale::setDefault(savedLocale_); }

  void Show(const GaugeFace& face, const GaugeScale& scale, double value, bool live = true,
            bool shown = true) {
    // Live and shown unless a test says otherwise.
    ShowGaugeReading(gauge_, face, GaugeReading{shown, live, value, scale});
  }

  testing::AssertionResult Shows(QPointF point, const QColor& colour) const {
    return ShowsColour(gauge_.Bitmap, point, colour);
  }

  // Angles run anticlockwise from the right and y grows downward, so 90° at radius 40 is (62, 22).
  testing::AssertionResult DialShows(double radius, double angle, const QColor& colour) const {
    const double radians = qDegreesToRadians(angle);
    return Shows({62 + radius * std::cos(radians), 62 - radius * std::sin(radians)}, colour);
  }

  testing::AssertionResult BoxShows(const QRect& box, const QColor& colour, const QString& text,
                                    const QColor& background) const {
    // Only the box's pixels are compared, so the rest of the dial does not matter.
    return SamePixels(PartOf(gauge_.Bitmap, box),
                      PartOf(TextOn(gauge_.Bitmap, box, colour, text, background), box));
  }

  // What the widget itself paints, as against the gauge's bitmap.
  QImage OnImage() { return image_.grab().toImage(); }

  // What the image shows for the gauge's picture: the picture over the image's own background.
  QImage AsShown() const {
    // A fresh GaugeImage of the same size shows the background the image paints under the bitmap.
    GaugeImage empty;
    empty.resize(image_.size());
    QImage shown = empty.grab().toImage();
    QPainter(&shown).drawImage(0, 0, gauge_.Bitmap);
    return shown;
  }

  const DialGeometry dial_ = DialGeometryAt({62, 62}, 6);
  // Members are built before the constructor body runs. So this holds the default locale from
  // before English is set, and the destructor puts it back.
  QLocale savedLocale_;
  GaugeImage image_;
  TGauge gauge_;
};

// Attaching resets colour, liveness and visibility whatever they were, and takes half the width
// and height as the centre: 130 by 100 gives (65, 50).
TEST_F(DialGaugeTest, AttachingTakesTheImagesSizeAndStartsBlankAndSilver) {
  image_.resize(130, 100);
  gauge_.Live = true;
  gauge_.Shown = true;
  gauge_.Colour = kRed;
  gauge_.AttachGauge(&image_);
  EXPECT_EQ(gauge_.CentreX, 65);
  EXPECT_EQ(gauge_.CentreY, 50);
  EXPECT_EQ(gauge_.Step, 6);
  EXPECT_EQ(gauge_.Bitmap.deviceIndependentSize(), QSizeF(130, 100));
  EXPECT_EQ(gauge_.Bitmap.devicePixelRatio(), image_.devicePixelRatioF());
  EXPECT_EQ(gauge_.Colour.name(), kSilver.name());
  EXPECT_FALSE(gauge_.Live);
  EXPECT_FALSE(gauge_.Shown);
}

// Re-attaching to a resized image changes only the gauge's state. The 124-pixel picture stays on
// screen until the next Show draws at 200 by 200.
TEST_F(DialGaugeTest, ImageKeepsItsPictureAfterAttachingUntilTheNextDraw) {
  Show(kVoltageFace, kVoltage, 13.8);
  const QImage before = OnImage();
  image_.resize(200, 200);
  gauge_.AttachGauge(&image_);
  EXPECT_TRUE(SamePixels(PartOf(OnImage(), QRect(0, 0, 124, 124)), before));

  Show(kVoltageFace, kVoltage, 13.8);
  EXPECT_TRUE(SamePixels(OnImage(), AsShown()));
  EXPECT_EQ(gauge_.Bitmap.deviceIndependentSize(), QSizeF(200, 200));
}

// cacheKey changes only when the bitmap is painted. 13.81 prints as 13.8V and maps to 102° like
// 13.8, so nothing is drawn. 13.9 also maps to 102° (180 − 13.9/32·180 ≈ 101.8), but its text
// differs, so it is drawn.
TEST_F(DialGaugeTest, ARepeatedReadingIsNotDrawnAgainButAnyChangeIs) {
  Show(kVoltageFace, kVoltage, 13.8);
  const qint64 drawn = gauge_.Bitmap.cacheKey();
  Show(kVoltageFace, kVoltage, 13.8);
  Show(kVoltageFace, kVoltage, 13.81);
  EXPECT_EQ(gauge_.Bitmap.cacheKey(), drawn) << "the same text and needle";
  Show(kVoltageFace, kVoltage, 13.9);
  EXPECT_NE(gauge_.Bitmap.cacheKey(), drawn);
  const qint64 redrawn = gauge_.Bitmap.cacheKey();
  gauge_.AttachGauge(&image_);
  Show(kVoltageFace, kVoltage, 13.9);
  EXPECT_NE(gauge_.Bitmap.cacheKey(), redrawn) << "a re-attached gauge draws afresh";
}

// Both voltage limits lie past the maximum, so every sampled angle from 2° to 178° is good band.
TEST_F(DialGaugeTest, VoltageWithinItsScaleIsSilverAndAllGreen) {
  Show(kVoltageFace, kVoltage, 13.8);
  EXPECT_EQ(gauge_.Colour.name(), kSilver.name());
  EXPECT_TRUE(Shows(kFillOnly, kSilver));
  for (const double angle : {2.0, 10.0, 60.0, 98.0, 106.0, 150.0, 178.0}) {
    EXPECT_TRUE(DialShows(kBandRadius, angle, kBandGood)) << angle;
  }
  EXPECT_TRUE(BoxShows(dial_.ValueBox, kNavy, QStringLiteral("13.8V"), kSilver));
  EXPECT_TRUE(BoxShows(dial_.CaptionBox, kNavy, QStringLiteral("VOLTAGE"), kSilver));
}

// 13.8 maps to 102°. The needle shows white on the band and just inside it, but not at 36, inside
// its inner end of 39. At 4° either side, only fill and band show.
TEST_F(DialGaugeTest, NeedleCrossesTheBandAtTheValuesAngle) {
  Show(kVoltageFace, kVoltage, 13.8);
  for (const double radius : {kNeedleOnlyRadius, kBandRadius})
    EXPECT_TRUE(DialShows(radius, 102, kWhite)) << radius;
  EXPECT_TRUE(DialShows(kInsideNeedleRadius, 102, kSilver));
  for (const double angle : {98.0, 106.0}) {
    EXPECT_TRUE(DialShows(kNeedleOnlyRadius, angle, kSilver)) << angle;
    EXPECT_TRUE(DialShows(kBandRadius, angle, kBandGood)) << angle;
  }
}

// 300 lies above the 0..250 scale and maps to 0°. The needle still shows at −1°, just beyond the
// band's end, while 4° back is band again.
TEST_F(DialGaugeTest, CurrentAboveTheScaleLiesAtTheRightEnd) {
  Show(kCurrentFace, kAlternatorCurrent, 300);
  EXPECT_TRUE(Shows(kFillOnly, kRed));
  EXPECT_TRUE(DialShows(kBandRadius, 0, kWhite));
  EXPECT_TRUE(DialShows(kBandRadius, -1, kWhite)) << "past the end of the band";
  EXPECT_TRUE(DialShows(kBandRadius, 4, kBandGood));
  EXPECT_TRUE(BoxShows(dial_.ValueBox, kNavy, QStringLiteral("300A"), kRed));
}

TEST_F(DialGaugeTest, OutlineIsBlackAroundTheFillAndClearOutside) {
  Show(kVoltageFace, kVoltage, 13.8);
  EXPECT_TRUE(Shows(kOutlineTop, kBlack));
  // The dial is closed below by a chord at y 98. That is where the 60-pixel outline meets 217°, as
  // DialPoint's BelowTheChordEnd case gives.
  EXPECT_TRUE(Shows({62.5, 96.5}, kSilver)) << "just above the chord, 36 below the centre";
  EXPECT_TRUE(Shows({62.5, 98.5}, kBlack)) << "on the chord";
  // Corners, below the chord and right of the outline all keep the background.
  for (const QPointF outside : {QPointF(0.5, 0.5), QPointF(62.5, 110.5), QPointF(123.5, 60.5)}) {
    EXPECT_TRUE(Shows(outside, kGaugeBackground));
  }
}

struct ZoneSample {
  double Angle;
  QColor Colour;
};

// Face points at one of the file's constant faces, which outlive every case.
struct PictureCase {
  const char* Name;
  const GaugeFace* Face;
  GaugeScale Scale;
  double Value;
  QColor Fill;
  std::vector<ZoneSample> Band;
};

class DialPictureTest : public DialGaugeTest, public testing::WithParamInterface<PictureCase> {};

// The fill colour is checked both as the gauge's Colour and as drawn pixels.
TEST_P(DialPictureTest, FillAndBandFollowTheLimits) {
  const PictureCase& c = GetParam();
  Show(*c.Face, c.Scale, c.Value);
  EXPECT_EQ(gauge_.Colour.name(), c.Fill.name());
  EXPECT_TRUE(Shows(kFillOnly, c.Fill));
  for (const ZoneSample& zone : c.Band)
    EXPECT_TRUE(DialShows(kBandRadius, zone.Angle, zone.Colour)) << zone.Angle;
}

// Temperature's alarm 90 and warning 60 sit at 55° and 97°. So 20° is past alarm, 76° between, and
// 150° below warning. Charge's warning 50 and alarm 30 sit at 90° and 126°.
const std::vector<ZoneSample> kTemperatureZones{{20, kBandBad}, {76, kBandMiddle}, {150, kBandGood}};
const std::vector<ZoneSample> kChargeZones{{45, kBandGood}, {108, kBandMiddle}, {160, kBandBad}};

// A limit itself takes the orange fill: temperature 60 and 90 are orange and 91 is red. Charge 30
// is orange and 29 is red.
INSTANTIATE_TEST_SUITE_P(
    Gauges, DialPictureTest,
    testing::Values(
        PictureCase{"TemperatureBelowWarning", &kTemperatureFace, kTemperature, 59, kSilver,
                    kTemperatureZones},
        PictureCase{"TemperatureAtWarning", &kTemperatureFace, kTemperature, 60, kOrange, kTemperatureZones},
        PictureCase{"TemperatureAtAlarm", &kTemperatureFace, kTemperature, 90, kOrange, kTemperatureZones},
        PictureCase{"TemperaturePastAlarm", &kTemperatureFace, kTemperature, 91, kRed, kTemperatureZones},
        PictureCase{"ChargeBelowAlarm", &kStateOfChargeFace, kStateOfCharge, 29, kRed, kChargeZones},
        PictureCase{"ChargeAtAlarm", &kStateOfChargeFace, kStateOfCharge, 30, kOrange, kChargeZones},
        PictureCase{"ChargeAboveWarning", &kStateOfChargeFace, kStateOfCharge, 51, kSilver, kChargeZones}),
    test::CaseName<PictureCase>);

// Not live gives a grey outline and caption over the background colour. The value box matches
// DrawTextBox with empty text, and no navy pixel remains anywhere.
TEST_F(DialGaugeTest, NotLiveIsAGreyOutlineAndCaptionOnly) {
  Show(kVoltageFace, kVoltage, 13.8, false);
  const QColor face = kGaugeBackground;
  EXPECT_TRUE(Shows(kOutlineTop, kGrey));
  EXPECT_TRUE(Shows(kFillOnly, face));
  for (const double angle : {10.0, 102.0, 170.0}) EXPECT_TRUE(DialShows(kBandRadius, angle, face)) << angle;
  EXPECT_TRUE(BoxShows(dial_.CaptionBox, kGrey, QStringLiteral("VOLTAGE"), face));
  EXPECT_TRUE(BoxShows(dial_.ValueBox, kNavy, QString(), face));
  EXPECT_EQ(CountColour(gauge_.Bitmap, QRect(0, 0, 124, 124), kNavy), 0);
}

// Turning the gauge off clears the bitmap even after a live draw, and the image then shows only
// its own background.
TEST_F(DialGaugeTest, NotShownLeavesTheImageClear) {
  Show(kVoltageFace, kVoltage, 13.8);
  Show(kVoltageFace, kVoltage, 13.8, true, false);
  EXPECT_TRUE(SamePixels(gauge_.Bitmap, Blank(gauge_.Bitmap.size())));
  EXPECT_TRUE(SamePixels(OnImage(), AsShown()));
}

// The dial's unchanging parts are kept between draws: each change must still show, and no needle of an
// earlier value may stay behind.
TEST_F(DialGaugeTest, RedrawShowsChangedScaleCaptionLivenessAndValue) {
  Show(kVoltageFace, kVoltage, 13.8);
  Show(kTemperatureFace, kTemperature, 59);
  EXPECT_TRUE(DialShows(kBandRadius, 20, kBandBad));
  EXPECT_TRUE(DialShows(kBandRadius, 102, kBandGood));
  EXPECT_TRUE(DialShows(kBandRadius, 98, kWhite));
  EXPECT_TRUE(BoxShows(dial_.CaptionBox, kNavy, QStringLiteral("TEMP"), kSilver));

  Show(kTemperatureFace, kTemperature, 100);
  EXPECT_TRUE(Shows(kFillOnly, kRed));
  EXPECT_TRUE(DialShows(kBandRadius, 98, kBandGood));
  EXPECT_TRUE(DialShows(kBandRadius, 42, kWhite));

  Show(kTemperatureFace, kTemperature, 100, false);
  EXPECT_TRUE(Shows(kFillOnly, kGaugeBackground));

  Show(kTemperatureFace, kTemperature, 59);
  EXPECT_TRUE(Shows(kFillOnly, kSilver));
  EXPECT_TRUE(DialShows(kBandRadius, 42, kBandBad));
  EXPECT_TRUE(DialShows(kBandRadius, 98, kWhite));
  EXPECT_TRUE(BoxShows(dial_.ValueBox, kNavy, QString::fromUtf8("59°C"), kSilver));

  // A changed unit alone must reach the value box.
  Show(GaugeFace{QStringLiteral("WATER"), QString::fromUtf8("°F"), false, {}}, kTemperature, 59);
  EXPECT_TRUE(BoxShows(dial_.CaptionBox, kNavy, QStringLiteral("WATER"), kSilver));
  EXPECT_TRUE(BoxShows(dial_.ValueBox, kNavy, QString::fromUtf8("59°F"), kSilver));
}

TEST_F(DialGaugeTest, CaptionTooWideForItsBoxIsNarrowedToFit) {
  const GaugeFace tachometer{QStringLiteral("ENGINE RPM"), {}, false, {}};
  Show(tachometer, GaugeScale{0, 6000, 6001, 6002}, 800);
  const QRect box = dial_.CaptionBox;
  EXPECT_TRUE(BoxShows(box, kNavy, QStringLiteral("ENGINE RPM"), kSilver));
  // Equal navy counts in the box and in the box widened by 4 and 2 pixels show that no caption
  // text spills outside it.
  EXPECT_EQ(CountColour(gauge_.Bitmap, box.adjusted(-4, -2, 4, 2), kNavy),
            CountColour(gauge_.Bitmap, box, kNavy));
}

}  // namespace
}  // namespace korva
