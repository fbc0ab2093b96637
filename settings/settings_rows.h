#pragma once

#include <QString>
#include <optional>

namespace korva {

// The rows of the settings grid, top to bottom.
enum SettingsRow : int {
  kPulleyRatioRow,
  kAlternatorPolesRow,
  kWarmUpDurationRow,
  kBulkVoltageRow,
  kBulkDurationRow,
  kFloatVoltageRow,
  kBatteryBankSizeRow,
  kTachCompRow,
  kAlternatorCutOffRow,
  kBatteryCutOffRow,
  kShuntResistanceRow,
  kSettingsRowCount,
};

// How a row is labelled, shown, entered and limited on store.
struct SettingsRowFormat {
  const char* Label;  // UTF-8
  int Decimals;       // 0 for a whole number
  double Minimum;
  double Maximum;
};

const SettingsRowFormat& RowFormat(int row);

// The number a cell holds, read with the user's locale; nothing when the text is not a number of the
// row's kind (a whole number for a row without decimals).
std::optional<double> ParseCell(const QString& text, int row);
// The value in the row's display format and the user's locale.
QString FormatCell(double value, int row);
// The value brought to the nearest limit of the row.
double Limited(double value, int row);

// A voltage range on a 12-volt basis.
struct VoltageRange {
  double Low;
  double High;
};

// The usual bulk (row kBulkVoltageRow) or float (row kFloatVoltageRow) charging voltage of the
// chemistry behind a charging profile.
VoltageRange UsualVoltageRange(int profile, int row);

}  // namespace korva
