#pragma once

#include <QColor>
#include <QDialog>
#include <QString>
#include <array>

#include "protocol/regulator_settings.h"

class QPushButton;
class QTableWidget;

namespace korva {

class TRadioGroup;

// The modal dialog in which the user edits the settings of one regulator. Update Settings stores the
// edited values into the record, packs the record into the image and closes with Accepted; Close
// closes with Rejected and changes neither.
class TSettingsForm : public QDialog {
  Q_OBJECT

 public:
  // `tag` is the regulator number, 1 or 2.
  TSettingsForm(RegulatorSettings& settings, SettingsImage& image, int tag, QWidget* parent = nullptr);

  void FormCreate();
  void FormShow();
  void UpdateButtonClick();

  // The backgrounds of a cell that does not hold a number, and of a voltage unusual for the chemistry.
  static QColor InvalidCellColour();
  static QColor UnusualCellColour();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The duration cells of one charging profile as the user left them.
  struct DurationTexts {
    QString WarmUp;
    QString Bulk;
    bool operator==(const DurationTexts&) const = default;
  };

  QString Cell(int row) const;
  void SetCell(int row, const QString& text);
  void KeepDurations();
  void ShowValues();
  void ProfileChosen(int profile);
  void SystemVoltageChosen(int item);
  void CheckCells();
  QString CheckCell(int row);
  QString UnusualVoltageText(int row, double value) const;
  QString CheckHiddenDurations() const;
  double Stored(const QString& text, int row) const;
  void Store();
  void StoreDurations();

  RegulatorSettings& Settings;
  SettingsImage& Image;
  const int Tag;
  TRadioGroup* ChargingProfileRadioGroup;
  TRadioGroup* EngineLocationRadioGroup;
  TRadioGroup* SystemVoltageRadioGroup;
  QTableWidget* SettingsStringGrid;
  QPushButton* UpdateButton;
  QPushButton* CloseButton;
  // Each profile keeps its own durations while the user moves between profiles; only the voltages are
  // shared, since storing writes them into every profile.
  std::array<DurationTexts, kChargingProfileCount> Durations;
  std::array<DurationTexts, kChargingProfileCount> ShownDurations;
  int ShownProfile = 0;
  // Rows 3 and 5 show 12-volt-basis voltages times this factor: 2 on a 24-volt system, else 1.
  int VoltageFactor = 1;
};

}  // namespace korva
