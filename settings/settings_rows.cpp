#include "settings/settings_rows.h"

#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>

#include "protocol/regulator_settings.h"

namespace korva {
namespace {

constexpr std::array<SettingsRowFormat, kSettingsRowCount> kRows{{
    {"Crank-to-alternator Pulley Ratio [1..5]", 2, 1, 5},
    {"Number of Alternator Poles [6..30]", 0, 6, 30},
    {"Warm-up Duration, min [1..10]", 0, 1, 10},
    {"Bulk Target Voltage, V [12..15]", 3, 12, 15},
    {"Bulk Duration, min [20..240]", 0, 20, 240},
    {"Float Target Voltage, V [12..14]", 3, 12, 14},
    {"Battery Bank Size, Amp*Hours", 0, 10, 10000},
    {"Tachometer frequency comp [0.1..10]", 2, 0.1, 10},
    {"Alternator Cut-off Temperature, °C [35..120]", 0, 35, 120},
    {"Battery Cut-off Temperature, °C [35..70]", 0, 35, 70},
    {"Shunt Resistance, Ohms", 6, 0.00001, 0.65535},
}};

struct ChemistryVoltages {
  VoltageRange Bulk;
  VoltageRange Float;
};

// Commonly published charging voltages per chemistry, on a 12-volt basis, in profile order.
constexpr std::array<ChemistryVoltages, kChargingProfileCount> kChemistry{{
    {{14.2, 14.8}, {13.2, 13.8}},  // lead acid
    {{14.2, 14.7}, {13.3, 13.8}},  // AGM
    {{14.0, 14.4}, {13.5, 13.8}},  // gel
    {{14.2, 14.8}, {13.2, 13.8}},  // carbon foam
    {{13.8, 14.6}, {13.2, 13.6}},  // LiFePO4
    {{13.8, 14.6}, {13.2, 13.6}},  // LiFePO4
}};

// Grouping is refused on input so that a separator typed from another locale ("1.000" in German) is
// not read as a thousands separator, and omitted on output because the regulator's numbers are small.
QLocale UserLocale() {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
  return locale;
}

}  // namespace

const SettingsRowFormat& RowFormat(int row) { return kRows.at(static_cast<std::size_t>(row)); }

std::optional<double> ParseCell(const QString& text, int row) {
  bool ok = false;
  const QString trimmed = text.trimmed();
  const double value = RowFormat(row).Decimals == 0
                           ? static_cast<double>(UserLocale().toLongLong(trimmed, &ok))
                           : UserLocale().toDouble(trimmed, &ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString FormatCell(double value, int row) {
  const int decimals = RowFormat(row).Decimals;
  if (decimals == 0) return UserLocale().toString(std::llround(value));
  return UserLocale().toString(value, 'f', decimals);
}

double Limited(double value, int row) {
  return std::clamp(value, RowFormat(row).Minimum, RowFormat(row).Maximum);
}

VoltageRange UsualVoltageRange(int profile, int row) {
  const ChemistryVoltages& chemistry = kChemistry.at(static_cast<std::size_t>(profile));
  return row == kBulkVoltageRow ? chemistry.Bulk : chemistry.Float;
}

}  // namespace korva
