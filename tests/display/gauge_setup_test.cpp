/*
 * Checks the gauge set-up from display_state. It covers how Celsius readings are converted and
 * shown in Fahrenheit, and what scale each gauge gets from the unit and the temperature set
 * points. It also covers the caption, hint, unit text and decimal setting of each gauge face, and
 * that every gauge, pipe and picture control has its own image name. GaugeScales and GaugeFaces
 * return PerGauge tables, read either with At by GaugeId or by plain index up to kGaugeCount, so
 * the tests need the ids numbered contiguously from zero. Two tests also need the seven Port and
 * seven Star gauges to lie in the same order in two runs of ids.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "display/display_state.h"

namespace korva {
namespace {

// Names each instantiated case after its Name field, so a failure reads as, say,
// Degrees/CelsiusToFahrenheitTest.RoundsToTheNearestWholeDegree/Room; gtest takes only letters,
// digits and underscores there.
template <typename Case>
std::string CaseName(const testing::TestParamInfo<Case>& param) {
  return param.param.Name;
}

// One conversion case: Fahrenheit is the expected whole-degree result for Celsius, and Name
// becomes the test's suffix.
struct FahrenheitCase {
  std::string Name;
  int Celsius;
  int Fahrenheit;
};

class CelsiusToFahrenheitTest : public testing::TestWithParam<FahrenheitCase> {};

// Checks the plain conversion, and that ShownTemperature applies it only for the Fahrenheit unit
// and returns the Celsius value unchanged otherwise.
TEST_P(CelsiusToFahrenheitTest, RoundsToTheNearestWholeDegree) {
  EXPECT_EQ(CelsiusToFahrenheit(GetParam().Celsius), GetParam().Fahrenheit);
  EXPECT_EQ(ShownTemperature(GetParam().Celsius, TemperatureUnit::Fahrenheit), GetParam().Fahrenheit);
  EXPECT_EQ(ShownTemperature(GetParam().Celsius, TemperatureUnit::Celsius), GetParam().Celsius);
}

// Cases on both sides of each rounding direction: 37 °C is 98.6 °F and rounds up to 99, and 3 °C
// is 37.4 and rounds down to 37. Below zero, -1 °C is 30.2 and goes to 30, while -3 °C is 26.6 and
// goes to 27. 0, 25 and -40 convert exactly, the last being where both scales meet.
INSTANTIATE_TEST_SUITE_P(Degrees, CelsiusToFahrenheitTest,
                         testing::Values(FahrenheitCase{"Freezing", 0, 32}, FahrenheitCase{"BodyUp", 37, 99},
                                         FahrenheitCase{"Crossover", -40, -40},
                                         FahrenheitCase{"OneUp", 1, 34}, FahrenheitCase{"ThreeDown", 3, 37},
                                         FahrenheitCase{"Room", 25, 77},
                                         FahrenheitCase{"BelowZeroDown", -1, 30},
                                         FahrenheitCase{"BelowZeroUp", -3, 27}),
                         CaseName<FahrenheitCase>);

// One scale case: every gauge in Gauges must get the Expected scale from GaugeScales for this unit
// and these set points.
struct ScaleCase {
  std::string Name;
  TemperatureUnit Unit;
  TemperatureSetPoints SetPoints;
  std::vector<GaugeId> Gauges;
  GaugeScale Expected;
};

class TemperatureScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(TemperatureScaleTest, RangesFollowUnitAndSetPoints) {
  const PerGauge<GaugeScale> scales = GaugeScales(GetParam().Unit, GetParam().SetPoints);
  // The gauge's image name labels a failure, since one case checks both the Port and the Star
  // gauge.
  for (const GaugeId id : GetParam().Gauges)
    EXPECT_EQ(At(scales, id), GetParam().Expected) << GaugeImageName(id);
}

constexpr TemperatureSetPoints kDefaults{};
// Alternator set points 75 and 80, with the battery pair at 40 and 50, the same last two values
// the default battery case expects.
constexpr TemperatureSetPoints kAlternator75And80{75, 80, 40, 50};
const std::vector<GaugeId> kRegulatorTemps{GaugeId::PortRegulatorTemp, GaugeId::StarRegulatorTemp};
const std::vector<GaugeId> kAlternatorTemps{GaugeId::PortAlternatorTemp, GaugeId::StarAlternatorTemp};
const std::vector<GaugeId> kBatteryTemp{GaugeId::BatteryTemp};

// Each Fahrenheit case is its Celsius case converted field by field, e.g. 130 °C to 266 and 90 °C
// to 194. For alternators and battery the top lies 10 above the last field. So set points 75 and
// 80 give a 0 to 90 dial, or 32 to 194 in Fahrenheit.
INSTANTIATE_TEST_SUITE_P(
    Units, TemperatureScaleTest,
    testing::Values(
        ScaleCase{
            "RegulatorsCelsius", TemperatureUnit::Celsius, kDefaults, kRegulatorTemps, {0, 130, 60, 90}},
        ScaleCase{"RegulatorsFahrenheit",
                  TemperatureUnit::Fahrenheit,
                  kDefaults,
                  kRegulatorTemps,
                  {32, 266, 140, 194}},
        ScaleCase{
            "AlternatorsCelsius", TemperatureUnit::Celsius, kDefaults, kAlternatorTemps, {0, 110, 90, 100}},
        ScaleCase{"AlternatorsFahrenheit",
                  TemperatureUnit::Fahrenheit,
                  kDefaults,
                  kAlternatorTemps,
                  {32, 230, 194, 212}},
        ScaleCase{"BatteryCelsius", TemperatureUnit::Celsius, kDefaults, kBatteryTemp, {0, 60, 40, 50}},
        ScaleCase{
            "BatteryFahrenheit", TemperatureUnit::Fahrenheit, kDefaults, kBatteryTemp, {32, 140, 104, 122}},
        ScaleCase{"SetPointsCelsius",
                  TemperatureUnit::Celsius,
                  kAlternator75And80,
                  kAlternatorTemps,
                  {0, 90, 75, 80}},
        ScaleCase{"SetPointsFahrenheit",
                  TemperatureUnit::Fahrenheit,
                  kAlternator75And80,
                  kAlternatorTemps,
                  {32, 194, 167, 176}},
        // 255 + 10 must not wrap in the set point's byte.
        ScaleCase{"TopSetPoint",
                  TemperatureUnit::Celsius,
                  {250, 255, 40, 50},
                  kAlternatorTemps,
                  {0, 265, 250, 255}}),
    CaseName<ScaleCase>);

// The other gauges keep their scales in either unit; some limits lie outside the range on purpose,
// so that those dials never warn.
struct FixedScaleCase {
  // The gauge whose scale is checked; Expected must hold in Celsius and in Fahrenheit alike.
  GaugeId Gauge;
  GaugeScale Expected;
};

TEST(GaugeSetUpTest, FixedScalesAreTheSameInBothUnits) {
  const FixedScaleCase cases[] = {
      {GaugeId::PortRegulatorVoltage, {0, 32, 33, 34}},
      {GaugeId::StarRegulatorVoltage, {0, 32, 33, 34}},
      {GaugeId::PortRegulatorFrs, {0, 100, 95, 10}},
      {GaugeId::StarRegulatorFrs, {0, 100, 95, 10}},
      {GaugeId::PortAlternatorCurrent, {0, 250, 251, 252}},
      {GaugeId::StarAlternatorCurrent, {0, 250, 251, 252}},
      {GaugeId::PortAlternatorField, {0, 100, 254, 255}},
      {GaugeId::StarAlternatorField, {0, 100, 254, 255}},
      {GaugeId::PortTachometer, {0, 6000, 6001, 6002}},
      {GaugeId::StarTachometer, {0, 6000, 6001, 6002}},
      {GaugeId::BatteryCurrent, {-500, 500, 501, 502}},
      {GaugeId::LoadCurrent, {-500, 500, 501, 502}},
      {GaugeId::BatteryVoltage, {0, 32, 33, 34}},
      {GaugeId::BatteryStateOfCharge, {0, 100, 50, 30}},
  };
  // Both passes use default set points, so any difference between them could only come from the
  // unit.
  for (const TemperatureUnit unit : {TemperatureUnit::Celsius, TemperatureUnit::Fahrenheit}) {
    const PerGauge<GaugeScale> scales = GaugeScales(unit, TemperatureSetPoints{});
    for (const FixedScaleCase& c : cases)
      EXPECT_EQ(At(scales, c.Gauge), c.Expected) << GaugeImageName(c.Gauge);
  }
}

// Linear search of kTemperatureGauges, which the test below takes as the list of gauges the unit
// is expected to change.
bool IsTemperatureGauge(GaugeId id) {
  return std::find(kTemperatureGauges.begin(), kTemperatureGauges.end(), id) != kTemperatureGauges.end();
}

TEST(GaugeSetUpTest, OnlyTheTemperatureGaugesChangeWithTheUnit) {
  const PerGauge<GaugeScale> celsius = GaugeScales(TemperatureUnit::Celsius, kDefaults);
  const PerGauge<GaugeScale> fahrenheit = GaugeScales(TemperatureUnit::Fahrenheit, kDefaults);
  const PerGauge<GaugeFace> celsiusFaces = GaugeFaces(TemperatureUnit::Celsius);
  const PerGauge<GaugeFace> fahrenheitFaces = GaugeFaces(TemperatureUnit::Fahrenheit);
  // Walks every gauge by index, casting it to GaugeId. Scale, hint and unit text must differ
  // between the units exactly for the temperature gauges. A non-temperature gauge showing °C or °F
  // fails as well.
  for (std::size_t i = 0; i < kGaugeCount; ++i) {
    const bool temperature = IsTemperatureGauge(static_cast<GaugeId>(i));
    EXPECT_EQ(celsius[i] != fahrenheit[i], temperature) << i;
    EXPECT_EQ(celsiusFaces[i].Hint != fahrenheitFaces[i].Hint, temperature) << i;
    EXPECT_EQ(celsiusFaces[i].UnitText == QStringLiteral("°C"), temperature) << i;
    EXPECT_EQ(fahrenheitFaces[i].UnitText == QStringLiteral("°F"), temperature) << i;
  }
}

TEST(GaugeSetUpTest, StarboardGaugesAreSetUpAsThePortOnes) {
  // Fahrenheit with non-default alternator set points, so a set point or conversion applied to one
  // side only shows up as a Port and Star difference.
  const PerGauge<GaugeScale> scales = GaugeScales(TemperatureUnit::Fahrenheit, kAlternator75And80);
  const PerGauge<GaugeFace> faces = GaugeFaces(TemperatureUnit::Fahrenheit);
  // Seven gauges per side; adding i to each side's first id must reach matching gauges, so both
  // runs of ids must share one order.
  for (std::size_t i = 0; i < 7; ++i) {
    const auto port = static_cast<GaugeId>(Index(GaugeId::PortRegulatorVoltage) + i);
    const auto star = static_cast<GaugeId>(Index(GaugeId::StarRegulatorVoltage) + i);
    EXPECT_EQ(At(scales, star), At(scales, port)) << GaugeImageName(star);
    EXPECT_EQ(At(faces, star).Caption, At(faces, port).Caption) << GaugeImageName(star);
    EXPECT_EQ(At(faces, star).UnitText, At(faces, port).UnitText) << GaugeImageName(star);
    EXPECT_EQ(At(faces, star).Hint, At(faces, port).Hint) << GaugeImageName(star);
    EXPECT_EQ(At(faces, star).OneDecimal, At(faces, port).OneDecimal) << GaugeImageName(star);
  }
}

TEST(GaugeSetUpTest, TemperatureHintsNameTheUnit) {
  const PerGauge<GaugeFace> faces = GaugeFaces(TemperatureUnit::Fahrenheit);
  // The unit goes in brackets at the end of the hint and follows the unit asked for, as the
  // Celsius battery check below shows.
  EXPECT_EQ(At(faces, GaugeId::PortRegulatorTemp).Hint, "Temperature inside the regulator enclosure (°F)");
  EXPECT_EQ(At(faces, GaugeId::StarAlternatorTemp).Hint, "Temperature of the alternator (°F)");
  EXPECT_EQ(At(faces, GaugeId::BatteryTemp).Hint, "Temperature of the battery (°F)");
  EXPECT_EQ(At(GaugeFaces(TemperatureUnit::Celsius), GaugeId::BatteryTemp).Hint,
            "Temperature of the battery (°C)");
}

TEST(GaugeSetUpTest, TwoLineHintsBreakWhereTooltipsBreak) {
  const PerGauge<GaugeFace> faces = GaugeFaces(TemperatureUnit::Celsius);
  // The newline must sit exactly where shown, since it decides where each two-line hint wraps.
  EXPECT_EQ(At(faces, GaugeId::PortAlternatorField).Hint,
            "Shows how hard the alternator is working\nin percentage of its maximum possible output");
  EXPECT_EQ(At(faces, GaugeId::BatteryCurrent).Hint,
            "Amount of current the alternator is producing\nless the amount of load current (Amps)");
  EXPECT_EQ(At(faces, GaugeId::BatteryStateOfCharge).Hint,
            "Shows approximate amount of charge in\nthe battery in percentage of its capacity");
}

TEST(GaugeSetUpTest, OnlyVoltagesShowADecimal) {
  const PerGauge<GaugeFace> faces = GaugeFaces(TemperatureUnit::Celsius);
  const std::set<GaugeId> voltages{GaugeId::PortRegulatorVoltage, GaugeId::StarRegulatorVoltage,
                                   GaugeId::BatteryVoltage};
  for (std::size_t i = 0; i < kGaugeCount; ++i) {
    // Exactly the three voltage gauges show one decimal place, every other gauge none;
    // std::set::contains needs C++20.
    EXPECT_EQ(faces[i].OneDecimal, voltages.contains(static_cast<GaugeId>(i))) << i;
  }
}

TEST(ControlNamesTest, StarboardNamesMirrorThePortOnes) {
  for (std::size_t i = 0; i < 7; ++i) {
    // Not const because replace below rewrites it in place, swapping its first four characters for
    // Star before the comparison.
    QString port =
        QString::fromLatin1(GaugeImageName(static_cast<GaugeId>(Index(GaugeId::PortRegulatorVoltage) + i)));
    const QString star =
        QString::fromLatin1(GaugeImageName(static_cast<GaugeId>(Index(GaugeId::StarRegulatorVoltage) + i)));
    // Checked first, so the four-character replacement is known to remove the word Port and
    // nothing else.
    EXPECT_TRUE(port.startsWith(QStringLiteral("Port"))) << port.toStdString();
    EXPECT_EQ(star, port.replace(0, 4, QStringLiteral("Star")));
  }
}

TEST(ControlNamesTest, EveryControlHasItsOwnName) {
  std::set<std::string> names;
  // Gathers all gauge, pipe and picture names in one set; a duplicate anywhere, even between
  // kinds, leaves the set smaller than the three counts summed.
  for (std::size_t i = 0; i < kGaugeCount; ++i) names.insert(GaugeImageName(static_cast<GaugeId>(i)));
  for (std::size_t i = 0; i < kPipeCount; ++i) names.insert(PipeImageName(static_cast<PipeId>(i)));
  for (std::size_t i = 0; i < kPictureCount; ++i) names.insert(PictureImageName(static_cast<PictureId>(i)));
  EXPECT_EQ(names.size(), kGaugeCount + kPipeCount + kPictureCount);
  // Spot checks fix the pattern: the id's name followed by Image, or by PipeImage for pipes.
  EXPECT_STREQ(GaugeImageName(GaugeId::BatteryStateOfCharge), "BatteryStateOfChargeImage");
  EXPECT_STREQ(PipeImageName(PipeId::StarAlternatorToBattery), "StarAlternatorToBatteryPipeImage");
  EXPECT_STREQ(PictureImageName(PictureId::StarAlternator), "StarAlternatorImage");
}

}  // namespace
}  // namespace korva
