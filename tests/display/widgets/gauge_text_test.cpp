/*
 * Checks that TextBoxFont fills the box height in Arial, moves to Arial Narrow when the text is
 * too wide, and only then lowers the cell height. It also checks that OneDecimalText writes one
 * decimal with the default locale's separator. LocaleScope sets that default for a block and
 * restores it when the block ends.
 */
#include "display/widgets/gauge_text.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "tests/display/widgets/widget_test_support.h"

namespace korva {
namespace {

struct FitCase {
  const char* Name;
  const char* Text;
  QSize Box;
  const char* Family;
  double CellHeight;
};

class TextBoxFontTest : public testing::TestWithParam<FitCase> {};

TEST_P(TextBoxFontTest, FillsTheBoxHeightOrNarrowsToFitItsWidth) {
  const FitCase& c = GetParam();
  const CellFont font = TextBoxFont(QString::fromUtf8(c.Text), c.Box);
  EXPECT_EQ(font.Family(), QString::fromLatin1(c.Family));
  EXPECT_NEAR(font.CellHeight(), c.CellHeight, 1e-9);
  // This holds for every case, so a narrowed or lowered font must still leave the text no wider
  // than the box.
  EXPECT_LE(font.TextWidth(QString::fromUtf8(c.Text)), c.Box.width());
}

// Box heights are those of 124-pixel and 215-pixel gauges, whose bold Arial cells fall between whole pixel
// sizes.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextBoxFontTest,
    testing::Values(FitCase{"ShortCaption", "TEMP", {96, 24}, "Arial", 24},
                    FitCase{"ValueWithUnit", "13.8V", {60, 24}, "Arial", 24},
                    FitCase{"DegreeSign", "130°C", {100, 40}, "Arial", 40},
                    FitCase{"CaptionTooWideForArial", "VOLTAGE", {96, 24}, "Arial Narrow", 24},
                    FitCase{"CaptionTooWideForNarrow", "ENGINE RPM", {96, 24}, "Arial Narrow", 20},
                    FitCase{"ValueTooWideForNarrow", "12345.7V", {60, 24}, "Arial Narrow", 19}),
    test::CaseName<FitCase>);

class LocaleScope {
 public:
  explicit LocaleScope(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
  ~LocaleScope() { QLocale::setDefault(saved_); }

 private:
  // It is default-constructed before the constructor body changes the default, so it keeps the
  // locale that was in force before the scope.
  QLocale saved_;
};

TEST(OneDecimalTextTest, UsesTheUsersDecimalSeparator) {
  {
    const LocaleScope english(QLocale::English);
    EXPECT_EQ(OneDecimalText(13.8), QStringLiteral("13.8"));
  }
  const LocaleScope german(QLocale::German);
  EXPECT_EQ(OneDecimalText(13.8), QStringLiteral("13,8"));
}

TEST(OneDecimalTextTest, KeepsAtMostFiveSignificantDigitsAndNoGrouping) {
  const LocaleScope english(QLocale::English);
  EXPECT_EQ(OneDecimalText(0), QStringLiteral("0.0"));
  EXPECT_EQ(OneDecimalText(12.96), QStringLiteral("13.0"));
  EXPECT_EQ(OneDecimalText(1234.56), QStringLiteral("1234.6"));
  // 12345.67 has five digits before the point, so it rounds to 12346. It is still written with one
  // decimal and no group separator.
  EXPECT_EQ(OneDecimalText(12345.67), QStringLiteral("12346.0"));
}

}  // namespace
}  // namespace korva
