/*
 * A dialog that edits a regulator's settings in place. The radio groups and a two-column grid show
 * the caller's RegulatorSettings, and Update Settings writes the cells back and packs them into
 * the caller's SettingsImage. Voltages are held on a 12-volt basis and shown multiplied by the
 * system-voltage factor. Warm-up and bulk durations are kept as text per profile, so switching
 * profiles swaps them without losing edits. Each cell change re-runs CheckCells, which colours bad
 * or unusual cells and disables Update while any cell, shown or hidden, is not a number.
 */
#include "settings/settings_form.h"

#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

#include "settings/radio_group.h"
#include "settings/settings_rows.h"

namespace korva {
namespace {

constexpr QSize kClientSize{466, 418};
constexpr int kGridColumnWidth = 222;
constexpr int kGridRowHeight = 18;
// Pulley ratios are stored as a numerator over this fixed denominator, so 2.5 becomes 125/50.
constexpr int kDenominator = 50;
// Shunt resistance is stored in counts of 1/100000 ohm, so 0.0005 ohm is stored as 50.
constexpr double kCountsPerOhm = 100000;
// Maps System Voltage group indexes to volts: item 0 is 12 and item 1 is 24.
constexpr std::array<std::uint8_t, 2> kSystemVoltages{12, 24};

const QStringList& ProfileNames() {
  static const QStringList names{QStringLiteral("Lead Acid"),
                                 QStringLiteral("AGM"),
                                 QStringLiteral("Gel"),
                                 QStringLiteral("Carbon Foam FireFly"),
                                 QStringLiteral("Custom - LiFePO4"),
                                 QStringLiteral("LiFePO4 QUIL")};
  return names;
}

// A fixed font whose metrics fit the grid's fixed columns, whatever the desktop's default.
QFont FormFont() {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  return font;
}

template <typename T>
T Nearest(double value) {
  // nearbyint uses the current rounding mode, which by default rounds to nearest with ties to
  // even, so 2.5 gives 2.
  return static_cast<T>(std::nearbyint(value));
}

// The 24-volt item doubles shown voltages; 12 volts, or no selection (-1), leaves them as stored.
int VoltageFactorOf(int systemVoltageItem) { return systemVoltageItem == 1 ? 2 : 1; }

QString Label(int row) { return QString::fromUtf8(RowFormat(row).Label); }

QString NotANumberText(int row) {
  if (RowFormat(row).Decimals == 0) return QStringLiteral("Enter a whole number.");
  // The hint names the current locale's decimal separator.
  return QStringLiteral("Enter a number, with \"%1\" as the decimal separator.")
      .arg(QLocale().decimalPoint());
}

QTableWidgetItem* ValueItem() { return new QTableWidgetItem; }

// Label cells are enabled but neither selectable nor editable, and are painted like buttons to set
// them apart from the value cells.
QTableWidgetItem* LabelItem(const QPalette& palette) {
  auto* item = new QTableWidgetItem;
  item->setFlags(Qt::ItemIsEnabled);
  item->setBackground(palette.button());
  return item;
}

void Mark(QTableWidgetItem* item, const QColor& colour, const QString& why) {
  item->setBackground(colour);
  item->setToolTip(why);
}

void Unmark(QTableWidgetItem* item) {
  // Clearing the role, rather than setting a colour, returns the cell to the grid's default
  // background.
  item->setData(Qt::BackgroundRole, QVariant());
  item->setToolTip(QString());
}

}  // namespace

// The dialog edits the caller's settings and image through references, so both must outlive it.
// Tag only numbers the window title.
TSettingsForm::TSettingsForm(RegulatorSettings& settings, SettingsImage& image, int tag, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      Settings(settings),
      Image(image),
      Tag(tag),
      ChargingProfileRadioGroup(new TRadioGroup(QStringLiteral("Charging Profile"), ProfileNames(), 2, this)),
      EngineLocationRadioGroup(new TRadioGroup(
          QStringLiteral("Engine location"), {QStringLiteral("Port"), QStringLiteral("Starboard")}, 2, this)),
      SystemVoltageRadioGroup(new TRadioGroup(QStringLiteral("System Voltage"),
                                              {QStringLiteral("12 Volts"), QStringLiteral("24 Volts")}, 2,
                                              this)),
      SettingsStringGrid(new QTableWidget(kSettingsRowCount, 2, this)),
      UpdateButton(new QPushButton(QStringLiteral("Update Settings"), this)),
      CloseButton(new QPushButton(QStringLiteral("Close"), this)) {
  setObjectName(QStringLiteral("SettingsForm"));
  setFixedSize(kClientSize);
  setFont(FormFont());

  ChargingProfileRadioGroup->setObjectName(QStringLiteral("ChargingProfileRadioGroup"));
  ChargingProfileRadioGroup->setGeometry(8, 8, 449, 89);
  EngineLocationRadioGroup->setObjectName(QStringLiteral("EngineLocationRadioGroup"));
  EngineLocationRadioGroup->setGeometry(7, 104, 218, 49);
  SystemVoltageRadioGroup->setObjectName(QStringLiteral("SystemVoltageRadioGroup"));
  SystemVoltageRadioGroup->setGeometry(232, 104, 225, 49);

  SettingsStringGrid->setObjectName(QStringLiteral("SettingsStringGrid"));
  SettingsStringGrid->setGeometry(8, 160, 447, 210);
  for (QHeaderView* header : {SettingsStringGrid->horizontalHeader(), SettingsStringGrid->verticalHeader()}) {
    header->hide();
    header->setMinimumSectionSize(1);
    header->setSectionResizeMode(QHeaderView::Fixed);
  }
  SettingsStringGrid->horizontalHeader()->setDefaultSectionSize(kGridColumnWidth);
  SettingsStringGrid->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
  SettingsStringGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SettingsStringGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SettingsStringGrid->setShowGrid(true);
  SettingsStringGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  SettingsStringGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                      QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

  UpdateButton->setObjectName(QStringLiteral("UpdateButton"));
  UpdateButton->setGeometry(248, 384, 121, 25);
  CloseButton->setObjectName(QStringLiteral("CloseButton"));
  CloseButton->setGeometry(376, 384, 81, 25);
  // Return confirms a cell's edit; it must not also write the settings to the regulator.
  for (QPushButton* button : {UpdateButton, CloseButton}) button->setAutoDefault(false);

  // Filling the cells happens with the grid's signals blocked and before any connection, so it
  // never runs CheckCells.
  FormCreate();

  connect(ChargingProfileRadioGroup, &TRadioGroup::ItemIndexChanged, this, &TSettingsForm::ProfileChosen);
  connect(SystemVoltageRadioGroup, &TRadioGroup::ItemIndexChanged, this, &TSettingsForm::SystemVoltageChosen);
  // Any cell edit revalidates the whole form.
  connect(SettingsStringGrid, &QTableWidget::cellChanged, this, &TSettingsForm::CheckCells);
  connect(UpdateButton, &QPushButton::clicked, this, &TSettingsForm::UpdateButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Red marks a cell that blocks Update; the orange below only warns.
QColor TSettingsForm::InvalidCellColour() { return {255, 170, 170}; }

QColor TSettingsForm::UnusualCellColour() { return {255, 204, 102}; }

void TSettingsForm::FormCreate() {
  const QSignalBlocker blocker(SettingsStringGrid);
  // Column 0 holds the fixed labels and column 1 the empty value cells that FormShow fills.
  for (int row = 0; row < kSettingsRowCount; ++row) {
    SettingsStringGrid->setItem(row, 0, LabelItem(palette()));
    SettingsStringGrid->item(row, 0)->setText(Label(row));
    SettingsStringGrid->setItem(row, 1, ValueItem());
  }
}

void TSettingsForm::FormShow() {
  setWindowTitle(QStringLiteral("Regulator #%1 Settings").arg(Tag));
  {
    // Blocking the groups keeps ProfileChosen and SystemVoltageChosen from rewriting cells while
    // the stored selection is restored.
    const QSignalBlocker profileBlocker(ChargingProfileRadioGroup);
    const QSignalBlocker voltageBlocker(SystemVoltageRadioGroup);
    // A profile number past the last profile shows the last one.
    ShownProfile = std::min<int>(Settings.ChargingProfile, kChargingProfileCount - 1);
    ChargingProfileRadioGroup->SetItemIndex(ShownProfile);
    const auto* voltage = std::find(kSystemVoltages.begin(), kSystemVoltages.end(), Settings.SystemVoltage);
    // A system voltage other than 12 or 24 selects neither item and gives factor 1.
    const int voltageItem =
        voltage == kSystemVoltages.end() ? -1 : static_cast<int>(voltage - kSystemVoltages.begin());
    SystemVoltageRadioGroup->SetItemIndex(voltageItem);
    VoltageFactor = VoltageFactorOf(voltageItem);
    // EngineLocation 1 selects Port and 2 selects Starboard; 0 selects nothing.
    EngineLocationRadioGroup->SetItemIndex(Settings.EngineLocation - 1);
  }
  ShowValues();
  // ShowValues fills the grid with signals blocked, so validation has to be run explicitly
  // afterwards.
  CheckCells();
}

// Formats every profile's durations and snapshots them in ShownDurations, so StoreDurations can
// tell which profiles the user edited.
void TSettingsForm::KeepDurations() {
  for (std::size_t p = 0; p < kChargingProfileCount; ++p) {
    const ChargingProfileSettings& profile = Settings.Profiles[p];
    Durations[p] = {FormatCell(profile.WarmUpDuration, kWarmUpDurationRow),
                    FormatCell(profile.BulkDuration, kBulkDurationRow)};
  }
  ShownDurations = Durations;
}

void TSettingsForm::ShowValues() {
  const QSignalBlocker blocker(SettingsStringGrid);
  KeepDurations();
  const ChargingProfileSettings& shown = Settings.Profiles[static_cast<std::size_t>(ShownProfile)];
  // A zero denominator cannot be divided by, so the ratio is shown as 1.0.
  SetCell(kPulleyRatioRow, Settings.PulleyRatioDenominator == 0
                               ? QLocale().toString(1.0, 'f', 1)
                               : FormatCell(static_cast<double>(Settings.PulleyRatioNumerator) /
                                                Settings.PulleyRatioDenominator,
                                            kPulleyRatioRow));
  SetCell(kAlternatorPolesRow, FormatCell(Settings.AlternatorPoles, kAlternatorPolesRow));
  SetCell(kWarmUpDurationRow, Durations[static_cast<std::size_t>(ShownProfile)].WarmUp);
  // Bulk and float come from the shown profile, scaled for display: 14.4 stored shows as 28.8 on a
  // 24-volt system.
  SetCell(kBulkVoltageRow, FormatCell(double{shown.BulkVoltage} * VoltageFactor, kBulkVoltageRow));
  SetCell(kBulkDurationRow, Durations[static_cast<std::size_t>(ShownProfile)].Bulk);
  SetCell(kFloatVoltageRow, FormatCell(double{shown.FloatVoltage} * VoltageFactor, kFloatVoltageRow));
  SetCell(kBatteryBankSizeRow, FormatCell(Settings.BatteryBankSize, kBatteryBankSizeRow));
  SetCell(kTachCompRow, FormatCell(double{Settings.TachComp}, kTachCompRow));
  SetCell(kAlternatorCutOffRow, FormatCell(Settings.AlternatorTempSetPoint2, kAlternatorCutOffRow));
  SetCell(kBatteryCutOffRow, FormatCell(Settings.BatteryTempSetPoint2, kBatteryCutOffRow));
  // Converts counts back to ohms: 50 shows as 0.0005.
  SetCell(kShuntResistanceRow, FormatCell(Settings.ShuntResistance / kCountsPerOhm, kShuntResistanceRow));
}

// A spontaneous show (restoring the minimised dialog) must keep the user's edits.
void TSettingsForm::showEvent(QShowEvent* event) {
  // A programmatic show reloads everything from Settings and centres the dialog on its screen's
  // available area.
  if (!event->spontaneous()) {
    FormShow();
    if (const QScreen* shownOn = screen())
      move(pos() + shownOn->availableGeometry().center() - frameGeometry().center());
  }
  QDialog::showEvent(event);
}

QString TSettingsForm::Cell(int row) const { return SettingsStringGrid->item(row, 1)->text(); }

void TSettingsForm::SetCell(int row, const QString& text) { SettingsStringGrid->item(row, 1)->setText(text); }

void TSettingsForm::ProfileChosen(int profile) {
  // -1 comes from a cleared selection, and reselecting the same profile changes nothing; both
  // leave the cells alone.
  if (profile < 0 || profile == ShownProfile) return;
  const QSignalBlocker blocker(SettingsStringGrid);
  // The outgoing profile's durations are saved as typed, even when they are not numbers, so
  // CheckHiddenDurations can still flag them. The voltage cells stay put and are rechecked against
  // the new profile's usual range.
  Durations[static_cast<std::size_t>(ShownProfile)] = {Cell(kWarmUpDurationRow), Cell(kBulkDurationRow)};
  ShownProfile = profile;
  SetCell(kWarmUpDurationRow, Durations[static_cast<std::size_t>(profile)].WarmUp);
  SetCell(kBulkDurationRow, Durations[static_cast<std::size_t>(profile)].Bulk);
  CheckCells();
}

// The voltages keep their 12-volt-basis value: only the way they are shown changes.
void TSettingsForm::SystemVoltageChosen(int item) {
  const int factor = VoltageFactorOf(item);
  if (factor == VoltageFactor) return;
  const QSignalBlocker blocker(SettingsStringGrid);
  for (const int row : {kBulkVoltageRow, kFloatVoltageRow}) {
    // Parsable cells are rescaled, so 28.8 at factor 2 becomes 14.4 at factor 1. An unparsable
    // cell is left as typed.
    if (const std::optional<double> value = ParseCell(Cell(row), row)) {
      SetCell(row, FormatCell(*value / VoltageFactor * factor, row));
    }
  }
  VoltageFactor = factor;
  CheckCells();
}

void TSettingsForm::CheckCells() {
  // Mark changes item backgrounds, which emits cellChanged; the blocker keeps that from
  // re-entering CheckCells.
  const QSignalBlocker blocker(SettingsStringGrid);
  QStringList problems;
  for (int row = 0; row < kSettingsRowCount; ++row) problems << CheckCell(row);
  problems << CheckHiddenDurations();
  // Cells and hidden profiles that are fine contribute empty strings; removing them means only
  // real problems disable Update.
  problems.removeAll(QString());
  UpdateButton->setEnabled(problems.isEmpty());
  // Each problem's text becomes one line of the button's tooltip.
  UpdateButton->setToolTip(problems.join(u'\n'));
}

// Returns why the cell cannot be stored, or nothing when it can.
QString TSettingsForm::CheckCell(int row) {
  QTableWidgetItem* item = SettingsStringGrid->item(row, 1);
  const std::optional<double> value = ParseCell(item->text(), row);
  if (!value) {
    Mark(item, InvalidCellColour(), NotANumberText(row));
    return Label(row) + QStringLiteral(": ") + NotANumberText(row);
  }
  // An unusual voltage is only coloured and adds no problem, so Update stays enabled.
  if (const QString unusual = UnusualVoltageText(row, *value); !unusual.isEmpty()) {
    Mark(item, UnusualCellColour(), unusual);
  } else {
    Unmark(item);
  }
  return {};
}

// Why a voltage row's value is unusual for the chosen profile's chemistry, or nothing.
QString TSettingsForm::UnusualVoltageText(int row, double value) const {
  if (row != kBulkVoltageRow && row != kFloatVoltageRow) return {};
  const VoltageRange usual = UsualVoltageRange(ShownProfile, row);
  // The value is compared on the 12-volt basis, and the tolerance absorbs rounding from the shown
  // decimals. For a usual range of 13.8 to 14.4, 28.9 shown at 24 V is 14.45 and is flagged, with
  // the message showing 27.6 to 28.8 V.
  const double basis = value / VoltageFactor;
  constexpr double kTolerance = 0.0005;
  if (basis >= usual.Low - kTolerance && basis <= usual.High + kTolerance) return {};
  return QStringLiteral(
             "Outside the usual %1 voltage for \"%2\" batteries, %3 to %4 V. It can still be stored.")
      .arg(row == kBulkVoltageRow ? QStringLiteral("bulk") : QStringLiteral("float"),
           ProfileNames()[ShownProfile], QLocale().toString(usual.Low * VoltageFactor, 'f', 1),
           QLocale().toString(usual.High * VoltageFactor, 'f', 1));
}

QString TSettingsForm::CheckHiddenDurations() const {
  QStringList problems;
  for (int p = 0; p < static_cast<int>(kChargingProfileCount); ++p) {
    const DurationTexts& texts = Durations[static_cast<std::size_t>(p)];
    // The shown profile's durations are in the grid, where CheckCell already checks them.
    if (p == ShownProfile) continue;
    for (const auto& [text, row] :
         {std::pair{texts.WarmUp, kWarmUpDurationRow}, std::pair{texts.Bulk, kBulkDurationRow}}) {
      if (!ParseCell(text, row)) {
        problems
            << QStringLiteral("%1 of \"%2\": %3").arg(Label(row), ProfileNames()[p], NotANumberText(row));
      }
    }
  }
  return problems.join(u'\n');
}

void TSettingsForm::UpdateButtonClick() {
  // Ignores a click that arrives while problems remain.
  if (!UpdateButton->isEnabled()) return;
  Store();
  // The settings are written before packing, so the image carries the edits when accept closes the
  // dialog.
  PackSettingsImage(Settings, Image);
  accept();
}

// The number in `text` as it will be stored: on a 12-volt basis for the voltages, within the row's limits.
double TSettingsForm::Stored(const QString& text, int row) const {
  const bool voltage = row == kBulkVoltageRow || row == kFloatVoltageRow;
  // A cell that does not parse counts as 0 before Limited applies the row's limits. Only voltages
  // are divided back to the 12-volt basis, so 28.8 at 24 V gives 14.4.
  return Limited(ParseCell(text, row).value_or(0) / (voltage ? VoltageFactor : 1), row);
}

void TSettingsForm::Store() {
  // With nothing selected, the profile stores 0, the system voltage stores 0, and the engine
  // location stores 0 (index -1 plus 1).
  Settings.ChargingProfile = static_cast<std::uint8_t>(std::max(0, ChargingProfileRadioGroup->ItemIndex()));
  const int voltageItem = SystemVoltageRadioGroup->ItemIndex();
  Settings.SystemVoltage = voltageItem < 0 ? 0 : kSystemVoltages[static_cast<std::size_t>(voltageItem)];
  Settings.EngineLocation = static_cast<std::uint8_t>(EngineLocationRadioGroup->ItemIndex() + 1);
  Settings.PulleyRatioNumerator =
      Nearest<std::uint8_t>(Stored(Cell(kPulleyRatioRow), kPulleyRatioRow) * kDenominator);
  // The denominator is reset to 50 on every store, so a ratio of 3.0 is stored as 150/50 whatever
  // the boat sent.
  Settings.PulleyRatioDenominator = kDenominator;
  Settings.AlternatorPoles = Nearest<std::uint8_t>(Stored(Cell(kAlternatorPolesRow), kAlternatorPolesRow));
  StoreDurations();
  const auto bulk = static_cast<float>(Stored(Cell(kBulkVoltageRow), kBulkVoltageRow));
  const auto floatVoltage = static_cast<float>(Stored(Cell(kFloatVoltageRow), kFloatVoltageRow));
  // The single bulk and float cells are written into every profile, not only the shown one.
  for (ChargingProfileSettings& profile : Settings.Profiles) {
    profile.BulkVoltage = bulk;
    profile.FloatVoltage = floatVoltage;
  }
  Settings.BatteryBankSize = Nearest<std::uint16_t>(Stored(Cell(kBatteryBankSizeRow), kBatteryBankSizeRow));
  Settings.TachComp = static_cast<float>(Stored(Cell(kTachCompRow), kTachCompRow));
  Settings.AlternatorTempSetPoint2 =
      Nearest<std::uint8_t>(Stored(Cell(kAlternatorCutOffRow), kAlternatorCutOffRow));
  // Set point 1 is kept five below set point 2, so a cut-off of 90 also stores 85.
  Settings.AlternatorTempSetPoint1 = static_cast<std::uint8_t>(Settings.AlternatorTempSetPoint2 - 5);
  Settings.BatteryTempSetPoint2 = Nearest<std::uint8_t>(Stored(Cell(kBatteryCutOffRow), kBatteryCutOffRow));
  Settings.BatteryTempSetPoint1 = static_cast<std::uint8_t>(Settings.BatteryTempSetPoint2 - 5);
  Settings.ShuntResistance =
      Nearest<std::uint16_t>(Stored(Cell(kShuntResistanceRow), kShuntResistanceRow) * kCountsPerOhm);
}

// The shown profile's durations are always stored, as shown; another profile's only when the user
// changed them, so that a profile the user never touched keeps what the regulator sent.
void TSettingsForm::StoreDurations() {
  // The grid's current texts are taken for the shown profile before any comparison.
  Durations[static_cast<std::size_t>(ShownProfile)] = {Cell(kWarmUpDurationRow), Cell(kBulkDurationRow)};
  for (std::size_t p = 0; p < kChargingProfileCount; ++p) {
    // Texts are compared rather than numbers. Retyping a hidden profile's value as the same text
    // counts as unchanged, while "2.0" in place of "2" counts as changed.
    if (static_cast<int>(p) != ShownProfile && Durations[p] == ShownDurations[p]) continue;
    ChargingProfileSettings& profile = Settings.Profiles[p];
    profile.WarmUpDuration = Nearest<std::uint16_t>(Stored(Durations[p].WarmUp, kWarmUpDurationRow));
    profile.BulkDuration = Nearest<std::uint16_t>(Stored(Durations[p].Bulk, kBulkDurationRow));
  }
}

}  // namespace korva
