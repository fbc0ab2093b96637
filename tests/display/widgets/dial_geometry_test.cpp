/*
 * Tests the dial arithmetic with no drawing: a dial's sizes from its centre and step, the angle a
 * value takes on the half circle, snapping of dial points to the pixel grid, and the colours
 * chosen for the fill and for each point of the band. Angles are whole degrees, from 180° at a
 * scale's minimum to 0° at its maximum, rounded half to even. Values outside the scale take the
 * nearer end.
 */
#include "display/widgets/dial_geometry.h"

#include <gtest/gtest.h>

#include <QString>

#include "tests/display/widgets/widget_test_support.h"

namespace korva {
namespace {

// Scales read minimum, maximum, warning and alarm.
constexpr GaugeScale kVoltage{0, 32, 33, 34};
constexpr GaugeScale kTemperature{0, 130, 60, 90};
constexpr GaugeScale kStateOfCharge{0, 100, 50, 30};
constexpr GaugeScale kAlternatorCurrent{0, 250, 251, 252};
// Warning 95 above alarm 10: low values are the bad end.
constexpr GaugeScale kFieldReduction{0, 100, 95, 10};

// At step 6 the outline is 10×6. The band runs 7×6 to 9×6 and the needle 6.5×6 to 9.5×6. The
// caption box is 16 by 4 steps from (62 − 48, 62 + 6), and the value box is 10 by 4 steps from (62
// − 30, 62 − 24).
TEST(DialGeometryTest, SmallRegulatorGaugeOf124Pixels) {
  const DialGeometry dial = DialGeometryAt({62, 62}, 6);
  EXPECT_EQ(dial.OutlineRadius, 60);
  EXPECT_EQ(dial.BandInner, 42);
  EXPECT_EQ(dial.BandOuter, 54);
  EXPECT_EQ(dial.NeedleInner, 39);
  EXPECT_EQ(dial.NeedleOuter, 57);
  EXPECT_EQ(dial.CaptionBox, QRect(QPoint(14, 68), QSize(96, 24)));
  EXPECT_EQ(dial.ValueBox, QRect(QPoint(32, 38), QSize(60, 24)));
}

// 6.5×7 = 45.5 and 9.5×7 = 66.5 both land on the lower whole pixel.
TEST(DialGeometryTest, OddStepHalvesTheNeedleRadiiDownward) {
  const DialGeometry dial = DialGeometryAt({100, 80}, 7);
  EXPECT_EQ(dial.NeedleInner, 45);
  EXPECT_EQ(dial.NeedleOuter, 66);
}

struct AngleCase {
  const char* Name;
  GaugeScale Scale;
  double Value;
  int Angle;
};

class AngleOfTest : public testing::TestWithParam<AngleCase> {};

TEST_P(AngleOfTest, MapsTheValueOntoTheHalfCircle) {
  EXPECT_EQ(AngleOf(GetParam().Value, GetParam().Scale), GetParam().Angle);
}

// 13.8 on 0..32 gives 180 − 13.8/32·180 = 102.375, which rounds to 102. Temperature 60 gives 96.9,
// which rounds to 97, and 90 gives 55.4, which rounds to 55. On 0..360, 1 gives 179.5 and 3 gives
// 178.5, both rounding to the even degree. A scale whose minimum equals its maximum puts its value
// at 0°.
INSTANTIATE_TEST_SUITE_P(
    Values, AngleOfTest,
    testing::Values(AngleCase{"VoltageAt13_8", kVoltage, 13.8, 102}, AngleCase{"Minimum", kVoltage, 0, 180},
                    AngleCase{"Maximum", kVoltage, 32, 0},
                    AngleCase{"AboveTheScale", kAlternatorCurrent, 300, 0},
                    AngleCase{"BelowTheScale", kAlternatorCurrent, -40, 180},
                    AngleCase{"TemperatureWarning", kTemperature, 60, 97},
                    AngleCase{"TemperatureAlarm", kTemperature, 90, 55},
                    AngleCase{"HalfwayUpANegativeScale", GaugeScale{-500, 500, 501, 502}, 0, 90},
                    AngleCase{"HalfDegreeToEvenBelow", GaugeScale{0, 360, 0, 0}, 1, 180},
                    AngleCase{"HalfDegreeToEvenAbove", GaugeScale{0, 360, 0, 0}, 3, 178},
                    AngleCase{"EmptyScale", GaugeScale{5, 5, 6, 7}, 5, 0}),
    test::CaseName<AngleCase>);

struct PointCase {
  const char* Name;
  double Radius;
  double Angle;
  double PixelRatio;
  QPointF Point;
};

class DialPointTest : public testing::TestWithParam<PointCase> {};

// y shrinks as the angle grows, so 90° at radius 60 lands at y 2. At 217° the point is (62 − 47.9,
// 62 + 36.1), which rounds to (14, 98).
TEST_P(DialPointTest, RoundsHalvesToEvenOnTheDevicePixelGrid) {
  const PointCase& c = GetParam();
  EXPECT_EQ(DialPoint({62, 62}, c.Radius, c.Angle, c.PixelRatio), c.Point);
}

// Rounding is done in device pixels. At ratio 2, 64.5 is exactly 129 device pixels and stays put.
// 64.25 is 128.5, which rounds to 128, giving 64. 64.75 is 129.5, which rounds to 130, giving 65.
INSTANTIATE_TEST_SUITE_P(Points, DialPointTest,
                         testing::Values(PointCase{"Right", 60, 0, 1, {122, 62}},
                                         PointCase{"Up", 60, 90, 1, {62, 2}},
                                         PointCase{"Left", 60, 180, 1, {2, 62}},
                                         PointCase{"BelowTheChordEnd", 60, 217, 1, {14, 98}},
                                         PointCase{"HalfDownToEven", 2.5, 0, 1, {64, 62}},
                                         PointCase{"HalfUpToEven", 3.5, 0, 1, {66, 62}},
                                         PointCase{"HalfUpwardToEven", 2.5, 90, 1, {62, 60}},
                                         PointCase{"HalfPixelKeptAtDoubleRatio", 2.5, 0, 2, {64.5, 62}},
                                         PointCase{"QuarterToEvenAtDoubleRatio", 2.25, 0, 2, {64, 62}},
                                         PointCase{"ThreeQuartersToEvenAtDoubleRatio", 2.75, 0, 2, {65, 62}}),
                         test::CaseName<PointCase>);

struct ColourCase {
  const char* Name;
  GaugeScale Scale;
  double Value;
  QColor Colour;
};

class FillColourTest : public testing::TestWithParam<ColourCase> {};

// With warning below alarm, high is bad: silver below warning, orange from warning to alarm
// inclusive, red above alarm. With warning above alarm, low is bad: silver above warning, orange
// from alarm to warning, red below alarm. Equal limits follow the second rule.
TEST_P(FillColourTest, SignalsNormalWarningOrAlarm) {
  EXPECT_EQ(FillColour(GetParam().Value, GetParam().Scale).name(), GetParam().Colour.name());
}

INSTANTIATE_TEST_SUITE_P(Values, FillColourTest,
                         testing::Values(ColourCase{"VoltageNormal", kVoltage, 13.8, kSilver},
                                         ColourCase{"TemperatureBelowWarning", kTemperature, 59, kSilver},
                                         ColourCase{"TemperatureAtWarning", kTemperature, 60, kOrange},
                                         ColourCase{"TemperatureAtAlarm", kTemperature, 90, kOrange},
                                         ColourCase{"TemperaturePastAlarm", kTemperature, 91, kRed},
                                         ColourCase{"ChargeBelowAlarm", kStateOfCharge, 29, kRed},
                                         ColourCase{"ChargeAtAlarm", kStateOfCharge, 30, kOrange},
                                         ColourCase{"ChargeAtWarning", kStateOfCharge, 50, kOrange},
                                         ColourCase{"ChargeAboveWarning", kStateOfCharge, 51, kSilver},
                                         ColourCase{"EqualLimitsBelow", GaugeScale{0, 100, 40, 40}, 39, kRed},
                                         ColourCase{"EqualLimitsAt", GaugeScale{0, 100, 40, 40}, 40, kOrange},
                                         ColourCase{"EqualLimitsAbove", GaugeScale{0, 100, 40, 40}, 41,
                                                    kSilver}),
                         test::CaseName<ColourCase>);

struct BandCase {
  const char* Name;
  GaugeScale Scale;
  int Angle;
  QColor Colour;
};

class BandColourTest : public testing::TestWithParam<BandCase> {};

// Zones change at the limits' own angles. Temperature's alarm is at 55° and its warning at 97°.
// Charge's warning is at 90° and its alarm at 126°. Field reduction's warning 95 is at 9° and its
// alarm 10 at 162°. A warning below the minimum leaves even the right end good.
TEST_P(BandColourTest, ColoursEachZone) {
  EXPECT_EQ(BandColour(GetParam().Angle, GetParam().Scale).name(), GetParam().Colour.name());
}

INSTANTIATE_TEST_SUITE_P(Angles, BandColourTest,
                         testing::Values(BandCase{"VoltageLeftEnd", kVoltage, 180, kBandGood},
                                         BandCase{"VoltageRightEnd", kVoltage, 0, kBandGood},
                                         BandCase{"CurrentMiddle", kAlternatorCurrent, 90, kBandGood},
                                         BandCase{"WarningBelowMinimum", GaugeScale{10, 100, 5, 50}, 0,
                                                  kBandGood},
                                         BandCase{"TemperatureRightEnd", kTemperature, 0, kBandBad},
                                         BandCase{"TemperatureBeforeAlarm", kTemperature, 54, kBandBad},
                                         BandCase{"TemperatureAtAlarm", kTemperature, 55, kBandMiddle},
                                         BandCase{"TemperatureAtWarning", kTemperature, 97, kBandMiddle},
                                         BandCase{"TemperaturePastWarning", kTemperature, 98, kBandGood},
                                         BandCase{"TemperatureLeftEnd", kTemperature, 180, kBandGood},
                                         BandCase{"ChargeRightEnd", kStateOfCharge, 0, kBandGood},
                                         BandCase{"ChargeBeforeWarning", kStateOfCharge, 89, kBandGood},
                                         BandCase{"ChargeAtWarning", kStateOfCharge, 90, kBandMiddle},
                                         BandCase{"ChargeBeforeAlarm", kStateOfCharge, 125, kBandMiddle},
                                         BandCase{"ChargeAtAlarm", kStateOfCharge, 126, kBandBad},
                                         BandCase{"ChargeLeftEnd", kStateOfCharge, 180, kBandBad},
                                         BandCase{"FieldReductionAtWarning", kFieldReduction, 9, kBandMiddle},
                                         BandCase{"FieldReductionAtAlarm", kFieldReduction, 162, kBandBad}),
                         test::CaseName<BandCase>);

}  // namespace
}  // namespace korva
