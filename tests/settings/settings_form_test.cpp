/*
 * Exercises TSettingsForm, the dialog that edits a regulator's settings record and packs it into a
 * settings image. The fixture owns a RegulatorSettings filled by ReadRecord and an image of marker
 * bytes, and Open builds the form over both. After Update the tests read what the form wrote
 * straight from those fields; after Close or a blocked Update they check that both are unchanged.
 * Helpers reach controls by object name, type into column 1 of the grid and click radio buttons by
 * caption. Table-driven tests reset the record and reopen the form for every case, and the fixture
 * pins the locale to US English so numbers use a decimal point.
 */
#include "settings/settings_form.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "settings/radio_group.h"
#include "settings/settings_rows.h"

namespace korva {
namespace {

// Marker written into every image byte before the form runs, so bytes the packer leaves alone stay
// recognisable.
constexpr std::uint8_t kUntouchedByte = 0x5A;

// A 12-volt AGM installation as a regulator might send it, each profile with durations of its own.
RegulatorSettings ReadRecord() {
  RegulatorSettings settings;
  // Bytes the form has no row for get distinct values, so an Update that touched them would break
  // the record comparisons.
  settings.CarriedBytes1To3 = {1, 2, 3};
  settings.SystemVoltage = 12;
  // A 125/50 pulley ratio, shown as 2.50.
  settings.PulleyRatioNumerator = 125;
  settings.PulleyRatioDenominator = 50;
  settings.AlternatorPoles = 12;
  settings.CarriedBytes8To11 = {8, 9, 10, 11};
  settings.EngineLocation = 1;
  // AGM is the chosen profile, so the duration rows open on Profiles[kAgmProfile].
  settings.ChargingProfile = kAgmProfile;
  settings.BatteryTempSetPoint1 = 45;
  // The second set points are what the cut-off rows show: 50 for the battery and 100 for the
  // alternator.
  settings.BatteryTempSetPoint2 = 50;
  settings.AlternatorTempSetPoint1 = 95;
  settings.AlternatorTempSetPoint2 = 100;
  settings.BatteryBankSize = 400;
  settings.CarriedByte20 = 20;
  settings.TachComp = 1.25F;
  settings.CarriedWord23To24 = 0x1718;
  // Shown as 0.000500; the store cases bear out 100 000 stored units per ohm.
  settings.ShuntResistance = 50;
  // Profiles differ in their durations: warm-up is p + 1 minutes and bulk is 30 + 10p minutes. So
  // AGM shows 2 and 40, Gel 3 and 50, and the last profile 6 and 80. Every profile shares a 14.4 V
  // bulk and a 13.5 V float.
  for (std::size_t p = 0; p < kChargingProfileCount; ++p) {
    const auto n = static_cast<float>(p);
    settings.Profiles[p] = {{1.5F + n, 2.5F, 3.5F, 4.5F},
                            static_cast<std::uint16_t>(p + 1),
                            14.4F,
                            static_cast<std::uint16_t>(30 + 10 * p),
                            13.5F};
  }
  return settings;
}

SettingsImage UntouchedImage() {
  SettingsImage image;
  image.fill(kUntouchedByte);
  return image;
}

using Field = double (*)(const RegulatorSettings&);

class SettingsFormTest : public testing::Test {
 protected:
  // Pins number formatting to a decimal point; a test that switches to German relies on the
  // destructor to put the default back.
  SettingsFormTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  ~SettingsFormTest() override { QLocale::setDefault(savedLocale); }

  // Opens the dialog on the record as it now is, as the settings command does.
  void Open(int tag = 1) {
    // The form works on the fixture's settings and image and writes into them on Update; reopening
    // replaces the previous form. The tag is the regulator number shown in the caption.
    form = std::make_unique<TSettingsForm>(settings, image, tag);
    form->show();
  }
  QTableWidget* Grid() const { return form->findChild<QTableWidget*>("SettingsStringGrid"); }
  // Column 1 holds the editable values and column 0 the labels.
  QTableWidgetItem* Item(int row) const { return Grid()->item(row, 1); }
  QString Cell(int row) const { return Item(row)->text(); }
  // Setting the text directly is enough for the form to revalidate the cell, as the marking tests
  // show right after Type.
  void Type(int row, const QString& text) { Item(row)->setText(text); }
  TRadioGroup* Group(const char* name) const { return form->findChild<TRadioGroup*>(name); }
  QPushButton* Button(const char* name) const { return form->findChild<QPushButton*>(name); }
  // Clicks the radio button whose caption matches and fails the test if the group has none; FAIL
  // returns from this void helper.
  void Choose(const char* group, const QString& caption) {
    for (QRadioButton* button : Group(group)->findChildren<QRadioButton*>()) {
      if (button->text() == caption) return button->click();
    }
    FAIL() << "no item " << caption.toStdString() << " in " << group;
  }
  void Update() { Button("UpdateButton")->click(); }
  // A marked cell needs both the given background colour and an explanatory tooltip.
  bool Marked(int row, const QColor& colour) const {
    return Item(row)->background().color() == colour && !Item(row)->toolTip().isEmpty();
  }
  // Plain means no background set at all (not merely a default colour) and no tooltip.
  bool Plain(int row) const {
    return !Item(row)->data(Qt::BackgroundRole).isValid() && Item(row)->toolTip().isEmpty();
  }

  // Member initialisers run before the constructor body, so this captures the default locale as it
  // was before the constructor pins it.
  QLocale savedLocale;
  RegulatorSettings settings = ReadRecord();
  SettingsImage image = UntouchedImage();
  std::unique_ptr<TSettingsForm> form;
};

TEST_F(SettingsFormTest, ControlsSitWhereTheyBelong) {
  Open();
  EXPECT_EQ(form->objectName(), "SettingsForm");
  // The dialog has a fixed size: its minimum and maximum match.
  EXPECT_EQ(form->size(), QSize(466, 418));
  EXPECT_EQ(form->minimumSize(), form->maximumSize());
  const std::pair<const char*, QRect> controls[] = {
      {"ChargingProfileRadioGroup", {8, 8, 449, 89}},
      {"EngineLocationRadioGroup", {7, 104, 218, 49}},
      {"SystemVoltageRadioGroup", {232, 104, 225, 49}},
      {"SettingsStringGrid", {8, 160, 447, 210}},
      {"UpdateButton", {248, 384, 121, 25}},
      {"CloseButton", {376, 384, 81, 25}},
  };
  for (const auto& [name, geometry] : controls) {
    const auto* control = form->findChild<QWidget*>(name);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(control->geometry(), geometry) << name;
  }
  EXPECT_EQ(Button("UpdateButton")->text(), "Update Settings");
  EXPECT_EQ(Button("CloseButton")->text(), "Close");
}

TEST_F(SettingsFormTest, OpensCentredOnTheScreen) {
  Open();
  const QPoint offset = form->frameGeometry().center() - form->screen()->availableGeometry().center();
  // The frame centre may be off the screen centre by at most one pixel in total, which allows for
  // rounding on odd sizes.
  EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << "," << offset.y();
}

TEST_F(SettingsFormTest, CaptionNamesTheRegulator) {
  for (const auto& [tag, caption] :
       {std::pair{1, "Regulator #1 Settings"}, std::pair{2, "Regulator #2 Settings"}}) {
    Open(tag);
    EXPECT_EQ(form->windowTitle(), caption);
  }
}

TEST_F(SettingsFormTest, RadioGroupsOfferTheirItemsInOrder) {
  Open();
  const std::pair<const char*, QStringList> groups[] = {
      {"ChargingProfileRadioGroup",
       {"Lead Acid", "AGM", "Gel", "Carbon Foam FireFly", "Custom - LiFePO4", "LiFePO4 QUIL"}},
      {"EngineLocationRadioGroup", {"Port", "Starboard"}},
      {"SystemVoltageRadioGroup", {"12 Volts", "24 Volts"}},
  };
  const std::pair<const char*, const char*> titles[] = {{"ChargingProfileRadioGroup", "Charging Profile"},
                                                        {"EngineLocationRadioGroup", "Engine location"},
                                                        {"SystemVoltageRadioGroup", "System Voltage"}};
  for (const auto& [name, title] : titles) EXPECT_EQ(Group(name)->title(), title);
  for (const auto& [name, items] : groups) {
    for (int i = 0; i < items.size(); ++i) {
      ASSERT_NE(Group(name)->Item(i), nullptr) << name << " " << i;
      EXPECT_EQ(Group(name)->Item(i)->text(), items[i]) << name;
    }
    // Asking past the last item gives null, so each group has exactly the listed items.
    EXPECT_EQ(Group(name)->Item(static_cast<int>(items.size())), nullptr) << name;
  }
  // Two columns filled downwards: the fourth profile heads the second column.
  EXPECT_EQ(Group("ChargingProfileRadioGroup")->Item(3)->y(),
            Group("ChargingProfileRadioGroup")->Item(0)->y());
  EXPECT_GT(Group("ChargingProfileRadioGroup")->Item(3)->x(),
            Group("ChargingProfileRadioGroup")->Item(2)->x());
}

TEST_F(SettingsFormTest, GridHasElevenLabelledRowsThatFitTheirColumns) {
  Open();
  const char* labels[] = {"Crank-to-alternator Pulley Ratio [1..5]",
                          "Number of Alternator Poles [6..30]",
                          "Warm-up Duration, min [1..10]",
                          "Bulk Target Voltage, V [12..15]",
                          "Bulk Duration, min [20..240]",
                          "Float Target Voltage, V [12..14]",
                          "Battery Bank Size, Amp*Hours",
                          "Tachometer frequency comp [0.1..10]",
                          "Alternator Cut-off Temperature, \u00B0C [35..120]",
                          "Battery Cut-off Temperature, \u00B0C [35..70]",
                          "Shunt Resistance, Ohms"};
  QTableWidget* grid = Grid();
  ASSERT_EQ(grid->rowCount(), 11);
  ASSERT_EQ(grid->columnCount(), 2);
  const QFontMetrics metrics(grid->font());
  for (int row = 0; row < 11; ++row) {
    const QTableWidgetItem* label = grid->item(row, 0);
    EXPECT_EQ(label->text(), QString::fromUtf8(labels[row]));
    EXPECT_FALSE(label->flags() & Qt::ItemIsEditable) << row;
    EXPECT_TRUE(Item(row)->flags() & Qt::ItemIsEditable) << row;
    EXPECT_EQ(grid->rowHeight(row), 18) << row;
    // Each label fits its column with six pixels to spare.
    EXPECT_LT(metrics.horizontalAdvance(label->text()), 222 - 6) << labels[row];
  }
  EXPECT_EQ(grid->columnWidth(0), 222);
  EXPECT_EQ(grid->columnWidth(1), 222);
  EXPECT_TRUE(grid->horizontalHeader()->isHidden());
  EXPECT_TRUE(grid->verticalHeader()->isHidden());
  EXPECT_TRUE(grid->showGrid());
  EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// One display case: a change made to a fresh record, the row to read, and the text that row must
// show.
struct ShownCase {
  const char* name;
  void (*change)(RegulatorSettings&);
  int row;
  const char* shown;
};

TEST_F(SettingsFormTest, ShowsTheRecordInEachRowsFormat) {
  // Ratio 125/50 shows 2.50 and 113/50 shows 2.26, while a zero denominator shows 1.0 with one
  // decimal. At 24 V the 12 V-basis voltages are doubled, so 14.4 shows as 28.800. A profile
  // number above 5 shows the last profile's durations, 6 and 30 + 10 × 5 = 80.
  const ShownCase cases[] = {
      {"ratio", [](RegulatorSettings&) {}, kPulleyRatioRow, "2.50"},
      {"ratio of 113/50", [](RegulatorSettings& s) { s.PulleyRatioNumerator = 113; }, kPulleyRatioRow,
       "2.26"},
      {"no denominator", [](RegulatorSettings& s) { s.PulleyRatioDenominator = 0; }, kPulleyRatioRow, "1.0"},
      {"poles", [](RegulatorSettings&) {}, kAlternatorPolesRow, "12"},
      {"warm-up of the chosen profile", [](RegulatorSettings&) {}, kWarmUpDurationRow, "2"},
      {"bulk duration of the chosen profile", [](RegulatorSettings&) {}, kBulkDurationRow, "40"},
      {"bulk at 12 V", [](RegulatorSettings&) {}, kBulkVoltageRow, "14.400"},
      {"float at 12 V", [](RegulatorSettings&) {}, kFloatVoltageRow, "13.500"},
      {"bulk at 24 V", [](RegulatorSettings& s) { s.SystemVoltage = 24; }, kBulkVoltageRow, "28.800"},
      {"float at 24 V", [](RegulatorSettings& s) { s.SystemVoltage = 24; }, kFloatVoltageRow, "27.000"},
      {"bank size", [](RegulatorSettings&) {}, kBatteryBankSizeRow, "400"},
      {"tachometer", [](RegulatorSettings& s) { s.TachComp = 0.1F; }, kTachCompRow, "0.10"},
      {"alternator cut-off", [](RegulatorSettings&) {}, kAlternatorCutOffRow, "100"},
      {"battery cut-off", [](RegulatorSettings&) {}, kBatteryCutOffRow, "50"},
      {"shunt", [](RegulatorSettings&) {}, kShuntResistanceRow, "0.000500"},
      {"profile above 5 shows the last", [](RegulatorSettings& s) { s.ChargingProfile = 9; },
       kWarmUpDurationRow, "6"},
      {"profile above 5 shows the last", [](RegulatorSettings& s) { s.ChargingProfile = 9; },
       kBulkDurationRow, "80"},
  };
  for (const ShownCase& c : cases) {
    // Reset before each case, since the previous case's change may have altered the record.
    settings = ReadRecord();
    c.change(settings);
    Open();
    EXPECT_EQ(Cell(c.row), c.shown) << c.name;
  }
}

TEST_F(SettingsFormTest, UpdateWithoutEditsStoresTheRecordAsReadAndPacksIt) {
  Open();
  Update();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(settings, ReadRecord());
  // The expected image packs the same record into its own marker-filled image, so any byte the
  // form writes beyond the packer, or leaves unpacked, shows up.
  SettingsImage packed = UntouchedImage();
  PackSettingsImage(ReadRecord(), packed);
  EXPECT_EQ(image, packed);
  EXPECT_EQ(image[0], kUntouchedByte);
  EXPECT_EQ(image[131 + 1], kUntouchedByte);
  EXPECT_EQ(image[255], kUntouchedByte);
  EXPECT_EQ(image[27], 0xFF);
  EXPECT_EQ(image[35], 0xFF);
  EXPECT_EQ(image[36 + 16 + 10], 14);  // the AGM bulk voltage, whole volts then hundredths
  EXPECT_EQ(image[36 + 16 + 11], 40);
}

TEST_F(SettingsFormTest, NoDenominatorIsStoredAsOneToOne) {
  // A zero denominator cannot be read as a ratio: the form shows 1.0 and stores it back as 50/50.
  settings.PulleyRatioDenominator = 0;
  Open();
  Update();
  EXPECT_EQ(settings.PulleyRatioNumerator, 50);
  EXPECT_EQ(settings.PulleyRatioDenominator, 50);
}

struct StoreCase {
  int row;
  const char* typed;
  Field field;
  double stored;
};

// Accessors widen each stored field to double, so one Field pointer type serves every case.
double Numerator(const RegulatorSettings& s) { return s.PulleyRatioNumerator; }
double Poles(const RegulatorSettings& s) { return s.AlternatorPoles; }
double AgmWarmUp(const RegulatorSettings& s) { return s.Profiles[kAgmProfile].WarmUpDuration; }
double AgmBulkDuration(const RegulatorSettings& s) { return s.Profiles[kAgmProfile].BulkDuration; }
double LeadAcidBulk(const RegulatorSettings& s) { return s.Profiles[kLeadAcidProfile].BulkVoltage; }
double QuilFloat(const RegulatorSettings& s) { return s.Profiles[kQuilLiFePO4Profile].FloatVoltage; }
double BankSize(const RegulatorSettings& s) { return s.BatteryBankSize; }
double Tach(const RegulatorSettings& s) { return s.TachComp; }
double AlternatorSetPoint1(const RegulatorSettings& s) { return s.AlternatorTempSetPoint1; }
double AlternatorSetPoint2(const RegulatorSettings& s) { return s.AlternatorTempSetPoint2; }
double BatterySetPoint1(const RegulatorSettings& s) { return s.BatteryTempSetPoint1; }
double BatterySetPoint2(const RegulatorSettings& s) { return s.BatteryTempSetPoint2; }
double Shunt(const RegulatorSettings& s) { return s.ShuntResistance; }

TEST_F(SettingsFormTest, StoresEachRowWithinItsLimits) {
  // The pulley ratio is stored as a numerator over 50, rounded half to even: 2.25 × 50 = 112.5
  // becomes 112. Typed values are clamped to each row's range, so 7 becomes 5 × 50 = 250. A
  // cut-off temperature sets set point 2 to the clamped value and set point 1 five degrees below
  // it: 130 gives 120 and 115, and 20 gives 35 and 30. Shunt text is multiplied by 100 000: 0.0005
  // gives 50, 1.0 is clamped to 65535, and 0 is raised to 1.
  const StoreCase cases[] = {
      {kPulleyRatioRow, "2.25", Numerator, 112},  // 112.5 ties to even
      {kPulleyRatioRow, "2.75", Numerator, 138},  // 137.5 ties to even
      {kPulleyRatioRow, "7", Numerator, 250},
      {kPulleyRatioRow, "0.5", Numerator, 50},
      {kAlternatorPolesRow, "40", Poles, 30},
      {kAlternatorPolesRow, "2", Poles, 6},
      {kWarmUpDurationRow, "0", AgmWarmUp, 1},
      {kWarmUpDurationRow, "7", AgmWarmUp, 7},
      {kBulkDurationRow, "300", AgmBulkDuration, 240},
      {kBulkVoltageRow, "16", LeadAcidBulk, 15},
      {kBulkVoltageRow, "14.25", LeadAcidBulk, 14.25F},
      {kFloatVoltageRow, "11", QuilFloat, 12},
      {kBatteryBankSizeRow, "5", BankSize, 10},
      {kBatteryBankSizeRow, "20000", BankSize, 10000},
      {kTachCompRow, "0.05", Tach, 0.1F},
      {kTachCompRow, "12", Tach, 10},
      {kAlternatorCutOffRow, "130", AlternatorSetPoint2, 120},
      {kAlternatorCutOffRow, "130", AlternatorSetPoint1, 115},
      {kBatteryCutOffRow, "20", BatterySetPoint2, 35},
      {kBatteryCutOffRow, "20", BatterySetPoint1, 30},
      {kShuntResistanceRow, "0.0005", Shunt, 50},
      {kShuntResistanceRow, "1.0", Shunt, 65535},
      {kShuntResistanceRow, "0", Shunt, 1},
      {kShuntResistanceRow, "0.000025", Shunt, 2},  // 2.5 ties to even
  };
  for (const StoreCase& c : cases) {
    settings = ReadRecord();
    Open();
    Type(c.row, QString::fromUtf8(c.typed));
    Update();
    EXPECT_EQ(form->result(), QDialog::Accepted) << "row " << c.row << " " << c.typed;
    // Exact comparison works because each expected float is the same float the form stores,
    // converted to double on both sides.
    EXPECT_EQ(c.field(settings), c.stored) << "row " << c.row << " " << c.typed;
  }
}

// After Update and reopening, clamped values come back in the row's own format, not as typed.
TEST_F(SettingsFormTest, StoredValuesAreShownAgainInTheRowsFormat) {
  const std::tuple<int, const char*, const char*> cases[] = {
      {kTachCompRow, "0.05", "0.10"},
      {kShuntResistanceRow, "0.0005", "0.000500"},
      {kPulleyRatioRow, "7", "5.00"},
      {kBulkVoltageRow, "16", "15.000"},
  };
  for (const auto& [row, typed, shown] : cases) {
    settings = ReadRecord();
    Open();
    Type(row, typed);
    Update();
    Open();
    EXPECT_EQ(Cell(row), shown) << typed;
  }
}

TEST_F(SettingsFormTest, TwentyFourVoltValuesAreStoredBackOnATwelveVoltBasis) {
  // At 24 V the typed voltages are halved before storing: 29.000 and 27.200 become 14.5 and 13.6,
  // and 40 and 20 end at the 12 V-basis limits of 15 and 12.
  const std::tuple<const char*, const char*, float, float> cases[] = {
      {"28.800", "27.000", 14.4F, 13.5F},
      {"29.000", "27.200", 14.5F, 13.6F},
      {"40", "20", 15, 12},
  };
  for (const auto& [bulk, floatVoltage, storedBulk, storedFloat] : cases) {
    settings = ReadRecord();
    settings.SystemVoltage = 24;
    Open();
    Type(kBulkVoltageRow, bulk);
    Type(kFloatVoltageRow, floatVoltage);
    Update();
    // Voltages go into every profile, not only the chosen one.
    for (const ChargingProfileSettings& profile : settings.Profiles) {
      EXPECT_EQ(profile.BulkVoltage, storedBulk) << bulk;
      EXPECT_EQ(profile.FloatVoltage, storedFloat) << floatVoltage;
    }
    EXPECT_EQ(settings.SystemVoltage, 24);
  }
}

TEST_F(SettingsFormTest, VoltagesGoIntoAllSixProfilesAndDurationsOnlyIntoTheChosenOne) {
  Open();
  Type(kBulkVoltageRow, "14.6");
  Type(kFloatVoltageRow, "13.7");
  Type(kWarmUpDurationRow, "9");
  Update();
  RegulatorSettings expected = ReadRecord();
  for (ChargingProfileSettings& profile : expected.Profiles) {
    profile.BulkVoltage = 14.6F;
    profile.FloatVoltage = 13.7F;
  }
  expected.Profiles[kAgmProfile].WarmUpDuration = 9;
  EXPECT_EQ(settings, expected);
}

// An item of -1 means the group opens with nothing selected; field and stored give what Update
// writes.
struct SelectionCase {
  const char* name;
  void (*change)(RegulatorSettings&);
  const char* group;
  int item;
  Field field;
  double stored;
};

double SystemVoltage(const RegulatorSettings& s) { return s.SystemVoltage; }
double EngineLocation(const RegulatorSettings& s) { return s.EngineLocation; }
double ChargingProfile(const RegulatorSettings& s) { return s.ChargingProfile; }

TEST_F(SettingsFormTest, RadioGroupsSelectWhatTheRecordHoldsAndStoreTheSelection) {
  // Values the group has no item for (13 V, location 3, or 0) open with nothing selected and are
  // stored as 0. A profile above 5 selects and stores the last profile, 5.
  const SelectionCase cases[] = {
      {"12 volts", [](RegulatorSettings&) {}, "SystemVoltageRadioGroup", 0, SystemVoltage, 12},
      {"24 volts", [](RegulatorSettings& s) { s.SystemVoltage = 24; }, "SystemVoltageRadioGroup", 1,
       SystemVoltage, 24},
      {"no system voltage", [](RegulatorSettings& s) { s.SystemVoltage = 0; }, "SystemVoltageRadioGroup", -1,
       SystemVoltage, 0},
      {"13 volts is not set", [](RegulatorSettings& s) { s.SystemVoltage = 13; }, "SystemVoltageRadioGroup",
       -1, SystemVoltage, 0},
      {"port", [](RegulatorSettings&) {}, "EngineLocationRadioGroup", 0, EngineLocation, 1},
      {"starboard", [](RegulatorSettings& s) { s.EngineLocation = 2; }, "EngineLocationRadioGroup", 1,
       EngineLocation, 2},
      {"no location", [](RegulatorSettings& s) { s.EngineLocation = 0; }, "EngineLocationRadioGroup", -1,
       EngineLocation, 0},
      {"location 3 is not set", [](RegulatorSettings& s) { s.EngineLocation = 3; },
       "EngineLocationRadioGroup", -1, EngineLocation, 0},
      {"gel", [](RegulatorSettings& s) { s.ChargingProfile = kGelProfile; }, "ChargingProfileRadioGroup", 2,
       ChargingProfile, 2},
      {"profile above 5", [](RegulatorSettings& s) { s.ChargingProfile = 9; }, "ChargingProfileRadioGroup", 5,
       ChargingProfile, 5},
  };
  for (const SelectionCase& c : cases) {
    settings = ReadRecord();
    c.change(settings);
    Open();
    EXPECT_EQ(Group(c.group)->ItemIndex(), c.item) << c.name;
    Update();
    EXPECT_EQ(c.field(settings), c.stored) << c.name;
  }
}

TEST_F(SettingsFormTest, ChoosingRadioItemsStoresThem) {
  Open();
  Choose("EngineLocationRadioGroup", "Starboard");
  Choose("ChargingProfileRadioGroup", "LiFePO4 QUIL");
  Choose("SystemVoltageRadioGroup", "24 Volts");
  Update();
  EXPECT_EQ(settings.EngineLocation, 2);
  EXPECT_EQ(settings.ChargingProfile, kQuilLiFePO4Profile);
  EXPECT_EQ(settings.SystemVoltage, 24);
}

// Switching the basis reformats the shown voltages, doubling or halving them, without changing
// what is stored: both directions store 14.4 and 13.5 again.
TEST_F(SettingsFormTest, SwitchingTheSystemVoltageReshowsTheVoltagesInTheNewBasis) {
  const std::tuple<std::uint8_t, const char*, const char*, const char*> cases[] = {
      {12, "24 Volts", "28.800", "27.000"},
      {24, "12 Volts", "14.400", "13.500"},
  };
  for (const auto& [from, to, bulk, floatVoltage] : cases) {
    settings = ReadRecord();
    settings.SystemVoltage = from;
    Open();
    Choose("SystemVoltageRadioGroup", to);
    EXPECT_EQ(Cell(kBulkVoltageRow), bulk) << to;
    EXPECT_EQ(Cell(kFloatVoltageRow), floatVoltage) << to;
    Update();
    // Gel is not the chosen profile, so this also checks that voltages reach every profile.
    EXPECT_EQ(settings.Profiles[kGelProfile].BulkVoltage, 14.4F) << to;
    EXPECT_EQ(settings.Profiles[kGelProfile].FloatVoltage, 13.5F) << to;
  }
}

TEST_F(SettingsFormTest, VoltagesTypedAfterSwitchingToTwentyFourVoltsAreHalved) {
  Open();
  Choose("SystemVoltageRadioGroup", "24 Volts");
  Type(kBulkVoltageRow, "29.2");
  Update();
  // 29.2 typed on the 24 V basis is stored as 14.6.
  EXPECT_EQ(settings.Profiles[kAgmProfile].BulkVoltage, 14.6F);
}

TEST_F(SettingsFormTest, ChoosingAnotherProfileShowsItsOwnDurationsAndStoresThemUnchanged) {
  Open();
  Choose("ChargingProfileRadioGroup", "Gel");
  EXPECT_EQ(Cell(kWarmUpDurationRow), "3");
  EXPECT_EQ(Cell(kBulkDurationRow), "50");
  Update();
  // Choosing Gel changes only ChargingProfile; every duration is stored as read.
  RegulatorSettings expected = ReadRecord();
  expected.ChargingProfile = kGelProfile;
  EXPECT_EQ(settings, expected);
}

// Edits are kept per profile across switches: AGM keeps 7 and 90, Gel's typed warm-up of 25 is
// clamped to its limit of 10, and Gel's bulk duration stays 50 as read.
TEST_F(SettingsFormTest, DurationsTypedForAProfileFollowItThroughProfileSwitches) {
  Open();
  Type(kWarmUpDurationRow, "7");
  Type(kBulkDurationRow, "90");
  Choose("ChargingProfileRadioGroup", "Gel");
  Choose("ChargingProfileRadioGroup", "AGM");
  EXPECT_EQ(Cell(kWarmUpDurationRow), "7");
  EXPECT_EQ(Cell(kBulkDurationRow), "90");
  Choose("ChargingProfileRadioGroup", "Gel");
  Type(kWarmUpDurationRow, "25");
  Update();
  EXPECT_EQ(settings.Profiles[kAgmProfile].WarmUpDuration, 7);
  EXPECT_EQ(settings.Profiles[kAgmProfile].BulkDuration, 90);
  EXPECT_EQ(settings.Profiles[kGelProfile].WarmUpDuration, 10);
  EXPECT_EQ(settings.Profiles[kGelProfile].BulkDuration, 50);
}

TEST_F(SettingsFormTest, AProfileTheUserNeverChangedKeepsItsDurationsEvenOutOfRange) {
  // Both profiles start below the warm-up minimum of 1. Lead Acid is shown and left again without
  // an edit and keeps 0, while AGM, showing at Update, is read back from its cells.
  settings.Profiles[kLeadAcidProfile].WarmUpDuration = 0;
  settings.Profiles[kAgmProfile].WarmUpDuration = 0;
  Open();
  Choose("ChargingProfileRadioGroup", "Lead Acid");
  Choose("ChargingProfileRadioGroup", "AGM");
  Update();
  EXPECT_EQ(settings.Profiles[kLeadAcidProfile].WarmUpDuration, 0);
  EXPECT_EQ(settings.Profiles[kAgmProfile].WarmUpDuration, 1);  // shown, so stored within its limits
}

TEST_F(SettingsFormTest, VoltagesStayWhenAnotherProfileIsChosen) {
  Open();
  Type(kBulkVoltageRow, "14.3");
  Choose("ChargingProfileRadioGroup", "Carbon Foam FireFly");
  // Typed voltage text is left as typed when the profile changes, not reformatted, and the
  // untouched float keeps its opening format.
  EXPECT_EQ(Cell(kBulkVoltageRow), "14.3");
  EXPECT_EQ(Cell(kFloatVoltageRow), "13.500");
}

TEST_F(SettingsFormTest, ACellThatIsNotANumberIsMarkedAndBlocksUpdateUntilCorrected) {
  // Each wrong text fails for its row: empty or blank text, words, a fraction in a whole-number
  // row, nan, inf, an exponent, and a comma under the US English locale. Typing the right text
  // clears the mark.
  const std::tuple<int, const char*, const char*> cases[] = {
      {kPulleyRatioRow, "", "2.5"},           {kAlternatorPolesRow, "twelve", "12"},
      {kAlternatorPolesRow, "12.5", "12"},    {kWarmUpDurationRow, " ", "3"},
      {kBulkVoltageRow, "nan", "14.4"},       {kTachCompRow, "1,5", "1.5"},
      {kShuntResistanceRow, "inf", "0.0005"}, {kBatteryBankSizeRow, "1e3", "1000"},
  };
  for (const auto& [row, wrong, right] : cases) {
    settings = ReadRecord();
    Open();
    Type(row, wrong);
    EXPECT_TRUE(Marked(row, TSettingsForm::InvalidCellColour())) << row << " \"" << wrong << "\"";
    EXPECT_FALSE(Button("UpdateButton")->isEnabled()) << row << " \"" << wrong << "\"";
    Update();
    // Calling the slot directly gets past the disabled button, and it still must neither accept
    // nor write.
    form->UpdateButtonClick();
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(settings, ReadRecord());
    EXPECT_EQ(image, UntouchedImage());
    Type(row, right);
    EXPECT_TRUE(Plain(row)) << row << " \"" << right << "\"";
    EXPECT_TRUE(Button("UpdateButton")->isEnabled()) << row << " \"" << right << "\"";
  }
}

// The bad AGM cell is hidden once Gel shows, so the cell looks plain, yet Update stays blocked and
// its tooltip names the profile holding the error. Switching back marks the cell again.
TEST_F(SettingsFormTest, ABadDurationLeftInAnotherProfileStillBlocksUpdate) {
  Open();
  Type(kBulkDurationRow, "long");
  Choose("ChargingProfileRadioGroup", "Gel");
  EXPECT_TRUE(Plain(kBulkDurationRow));
  EXPECT_FALSE(Button("UpdateButton")->isEnabled());
  EXPECT_TRUE(Button("UpdateButton")->toolTip().contains("AGM"));
  Choose("ChargingProfileRadioGroup", "AGM");
  EXPECT_TRUE(Marked(kBulkDurationRow, TSettingsForm::InvalidCellColour()));
  Type(kBulkDurationRow, "60");
  EXPECT_TRUE(Button("UpdateButton")->isEnabled());
}

TEST_F(SettingsFormTest, ReturnInTheGridDoesNotUpdate) {
  Open();
  Grid()->setCurrentCell(kBulkVoltageRow, 1);
  Type(kBulkVoltageRow, "14.6");
  // Two Returns, one to end any edit and one more, must neither accept the dialog nor store
  // anything.
  for (int i = 0; i < 2; ++i) QTest::keyClick(Grid(), Qt::Key_Return);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(settings, ReadRecord());
}

TEST_F(SettingsFormTest, CloseStoresNothing) {
  Open();
  Type(kPulleyRatioRow, "3");
  Type(kBulkVoltageRow, "14.6");
  Type(kWarmUpDurationRow, "9");
  Choose("SystemVoltageRadioGroup", "24 Volts");
  Choose("ChargingProfileRadioGroup", "Gel");
  Choose("EngineLocationRadioGroup", "Starboard");
  // Close rejects and discards all typed values and radio choices.
  Button("CloseButton")->click();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(settings, ReadRecord());
  EXPECT_EQ(image, UntouchedImage());
}

TEST_F(SettingsFormTest, NumbersAreShownAndReadWithTheUsersDecimalSeparator) {
  // The fixture's destructor restores the default, so this locale stays within this test.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  Open();
  EXPECT_EQ(Cell(kPulleyRatioRow), "2,50");
  EXPECT_EQ(Cell(kBulkVoltageRow), "14,400");
  EXPECT_EQ(Cell(kShuntResistanceRow), "0,000500");
  // Under German a point is not the decimal separator, so this text is invalid.
  Type(kBulkVoltageRow, "14.6");
  EXPECT_TRUE(Marked(kBulkVoltageRow, TSettingsForm::InvalidCellColour()));
  Type(kBulkVoltageRow, "14,6");
  Type(kPulleyRatioRow, "2,25");
  Type(kTachCompRow, "0,05");
  Update();
  EXPECT_EQ(settings.Profiles[kAgmProfile].BulkVoltage, 14.6F);
  // 2,25 × 50 = 112.5, rounded half to even to 112, the same as with a point.
  EXPECT_EQ(settings.PulleyRatioNumerator, 112);
  EXPECT_EQ(settings.TachComp, 0.1F);
  settings.PulleyRatioDenominator = 0;
  Open();
  // The zero-denominator display follows the locale too.
  EXPECT_EQ(Cell(kPulleyRatioRow), "1,0");
  EXPECT_EQ(Cell(kTachCompRow), "0,10");
}

// A voltage typed under a profile and basis, and whether it lies outside the usual band for that
// chemistry.
struct ChemistryCase {
  const char* profile;
  std::uint8_t systemVoltage;
  int row;
  const char* typed;
  bool unusual;
};

TEST_F(SettingsFormTest, VoltagesUnusualForTheChemistryAreMarkedButNotBlocked) {
  // Bands are checked on the 12 V basis. At 24 V, AGM 29.400 is 14.7 and passes while 29.600 is
  // 14.8 and is flagged, matching 14.75 being flagged at 12 V. A QUIL float of 27.000 is 13.5 and
  // passes, while 13.8 is flagged.
  const ChemistryCase cases[] = {
      {"Lead Acid", 12, kBulkVoltageRow, "14.8", false},
      {"Lead Acid", 12, kBulkVoltageRow, "14.9", true},
      {"Lead Acid", 12, kFloatVoltageRow, "13.1", true},
      {"AGM", 12, kBulkVoltageRow, "14.75", true},
      {"AGM", 24, kBulkVoltageRow, "29.400", false},
      {"AGM", 24, kBulkVoltageRow, "29.600", true},
      {"Gel", 12, kBulkVoltageRow, "14.4", false},
      {"Gel", 12, kBulkVoltageRow, "14.6", true},
      {"Gel", 12, kFloatVoltageRow, "13.4", true},
      {"Carbon Foam FireFly", 12, kFloatVoltageRow, "13.2", false},
      {"Custom - LiFePO4", 12, kBulkVoltageRow, "13.7", true},
      {"LiFePO4 QUIL", 12, kFloatVoltageRow, "13.8", true},
      {"LiFePO4 QUIL", 24, kFloatVoltageRow, "27.000", false},
  };
  for (const ChemistryCase& c : cases) {
    settings = ReadRecord();
    settings.SystemVoltage = c.systemVoltage;
    Open();
    Choose("ChargingProfileRadioGroup", c.profile);
    Type(c.row, c.typed);
    const std::string what = std::string(c.profile) + " " + c.typed;
    EXPECT_EQ(Marked(c.row, TSettingsForm::UnusualCellColour()), c.unusual) << what;
    EXPECT_EQ(Plain(c.row), !c.unusual) << what;
    // Unusual values only warn; Update stays enabled.
    EXPECT_TRUE(Button("UpdateButton")->isEnabled()) << what;
  }
}

// 14.6 is within AGM's band but above Gel's, so choosing Gel flags the value already typed, and
// Update still stores it as typed.
TEST_F(SettingsFormTest, ChoosingAnotherChemistryRechecksTheVoltages) {
  Open();
  Type(kBulkVoltageRow, "14.6");
  EXPECT_TRUE(Plain(kBulkVoltageRow));
  Choose("ChargingProfileRadioGroup", "Gel");
  EXPECT_TRUE(Marked(kBulkVoltageRow, TSettingsForm::UnusualCellColour()));
  EXPECT_TRUE(Item(kBulkVoltageRow)->toolTip().contains("14.0 to 14.4 V"));
  Update();
  EXPECT_EQ(settings.Profiles[kGelProfile].BulkVoltage, 14.6F);
}

}  // namespace
}  // namespace korva
