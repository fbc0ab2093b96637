/*
 * Checks that settings-table cells are parsed and shown in the user's locale, one row kind at a
 * time. ParseCell must accept only the locale's own decimal form, with surrounding spaces allowed,
 * and must reject empty, non-finite, non-numeric and digit-grouped text; integer rows take only
 * whole numbers. FormatCell must write each row's fixed number of decimals with no digit grouping.
 * Every case switches the default locale through LocaleScope, so no case leaks its locale into the
 * next.
 */
#include "settings/settings_rows.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <optional>

namespace korva {
namespace {

// Sets the user's locale for one test and gives the previous one back.
class LocaleScope {
 public:
  explicit LocaleScope(QLocale::Language language) { QLocale::setDefault(QLocale(language)); }
  // saved is built before the constructor body runs, so it holds the default locale that was in
  // force before the switch, and this puts it back.
  ~LocaleScope() { QLocale::setDefault(saved); }
  // Copies are deleted so that only one object can restore the saved locale.
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  QLocale saved;
};

struct ParseCase {
  QLocale::Language language;
  int row;
  const char* text;
  // std::nullopt means the text must be rejected. For example, German "1.000" fails because
  // grouping is refused, and "12.0" fails on the poles row even though it equals a whole number.
  std::optional<double> value;
};

TEST(SettingsRowsTest, CellsParseInTheUsersLocaleAndOnlyAsTheRowsKindOfNumber) {
  const ParseCase cases[] = {
      {QLocale::English, kPulleyRatioRow, "2.25", 2.25},
      {QLocale::English, kPulleyRatioRow, " 2.25 ", 2.25},
      {QLocale::English, kPulleyRatioRow, "2,25", std::nullopt},
      {QLocale::German, kPulleyRatioRow, "2,25", 2.25},
      {QLocale::German, kPulleyRatioRow, "2.25", std::nullopt},
      {QLocale::German, kShuntResistanceRow, "1.000", std::nullopt},
      {QLocale::English, kShuntResistanceRow, "", std::nullopt},
      {QLocale::English, kBulkVoltageRow, "nan", std::nullopt},
      {QLocale::English, kBulkVoltageRow, "inf", std::nullopt},
      {QLocale::English, kBulkVoltageRow, "volts", std::nullopt},
      {QLocale::English, kAlternatorPolesRow, "12", 12},
      {QLocale::English, kAlternatorPolesRow, "-3", -3},
      {QLocale::English, kAlternatorPolesRow, "12.5", std::nullopt},
      {QLocale::English, kAlternatorPolesRow, "12.0", std::nullopt},
      {QLocale::English, kBatteryBankSizeRow, "1,000", std::nullopt},
      {QLocale::German, kBatteryBankSizeRow, "12,5", std::nullopt},
  };
  for (const ParseCase& c : cases) {
    // The scope lives inside the loop body, so each case's locale is undone before the next case
    // starts.
    const LocaleScope locale(c.language);
    EXPECT_EQ(ParseCell(QString::fromUtf8(c.text), c.row), c.value)
        << QLocale::languageToString(c.language).toStdString() << " row " << c.row << " \"" << c.text << "\"";
  }
}

struct FormatCase {
  QLocale::Language language;
  int row;
  double value;
  const char* text;
};

// A row's decimals are fixed, so 0.0005 on the shunt row gives "0.000500". 10000 on the bank-size
// row shows no group separator in either English or German.
TEST(SettingsRowsTest, ValuesAreShownWithTheRowsDecimalsAndNoGrouping) {
  const FormatCase cases[] = {
      {QLocale::English, kPulleyRatioRow, 2.5, "2.50"},
      {QLocale::German, kPulleyRatioRow, 2.5, "2,50"},
      {QLocale::English, kBulkVoltageRow, 28.8, "28.800"},
      {QLocale::English, kTachCompRow, 0.1, "0.10"},
      {QLocale::English, kShuntResistanceRow, 0.0005, "0.000500"},
      {QLocale::English, kBatteryBankSizeRow, 10000, "10000"},
      {QLocale::German, kBatteryBankSizeRow, 10000, "10000"},
  };
  for (const FormatCase& c : cases) {
    const LocaleScope locale(c.language);
    EXPECT_EQ(FormatCell(c.value, c.row), QString::fromUtf8(c.text)) << "row " << c.row;
  }
}

}  // namespace
}  // namespace korva
