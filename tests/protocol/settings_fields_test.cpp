/*
 * Checks the named view of RegulatorSettings. SettingsFields lists every field, array element and
 * profile member as a name and a text value, and SetSettingsField writes one field from text only
 * when the value fits it. SettingsChanges compares two settings images, naming differences inside
 * the record by field and any other differing byte by its index. The tests build images with
 * UnpackSettingsImage and PackSettingsImage, so names and values follow that byte layout.
 */
#include "protocol/settings_fields.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

SettingsImage SampleImage() {
  SettingsImage image{};
  // Each byte holds its offset modulo 90, so byte 200 holds 20.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i % 90);
  return image;
}

std::string ValueOf(const RegulatorSettings& settings, const std::string& name) {
  for (const SettingsField& field : SettingsFields(settings))
    if (field.Name == name) return field.Value;
  // Returning "absent" for a name SettingsFields does not list keeps an unknown name apart from
  // the listed values these tests expect.
  return "absent";
}

TEST(SettingsFieldsTest, EveryFieldIsNamedWithArraysAndProfilesSpelledOut) {
  RegulatorSettings settings;
  settings.SystemVoltage = 24;
  settings.TachComp = 1.5f;
  settings.Profiles[5].BulkVoltage = 14.4f;
  settings.CarriedBytes8To11[3] = 9;
  const std::vector<SettingsField> fields = SettingsFields(settings);
  // Three and four array elements, fifteen single fields, and six profiles of eight fields each
  // make 70 entries.
  EXPECT_EQ(fields.size(), 3u + 4 + 15 + 6 * 8);
  EXPECT_EQ(fields.front(), (SettingsField{"CarriedBytes1To3[0]", "0"}));
  // The list ends on the last profile's float voltage, and decimals show two places even when
  // zero.
  EXPECT_EQ(fields.back(), (SettingsField{"Profiles[5].FloatVoltage", "0.00"}));
  EXPECT_EQ(ValueOf(settings, "SystemVoltage"), "24");
  EXPECT_EQ(ValueOf(settings, "TachComp"), "1.50");
  EXPECT_EQ(ValueOf(settings, "Profiles[5].BulkVoltage"), "14.40");
  EXPECT_EQ(ValueOf(settings, "CarriedBytes8To11[3]"), "9");
}

TEST(SettingsFieldsTest, AFieldIsSetOnlyFromAValueItCanHold) {
  struct Case {
    const char* name;
    const char* value;
    bool set;
    const char* shown;
  };
  // A decimal field takes at most two decimals and a whole part from 0 to 255, so 14.655, -1, 256
  // and nan fail while -0 passes. Whole fields reject fractions, empty text and values past their
  // width, and a failed set leaves the default showing.
  const Case cases[] = {
      {"Profiles[1].BulkVoltage", "14.6", true, "14.60"},
      {"Profiles[1].BulkVoltage", "14.65", true, "14.65"},
      {"Profiles[1].BulkVoltage", "14.655", false, "0.00"},
      {"Profiles[1].BulkVoltage", "-1", false, "0.00"},
      {"Profiles[1].BulkVoltage", "256", false, "0.00"},
      {"Profiles[1].BulkVoltage", "fourteen", false, "0.00"},
      {"Profiles[1].BulkVoltage", "nan", false, "0.00"},
      {"Profiles[1].BulkVoltage", "-0", true, "0.00"},
      {"BatteryBankSize", "600", true, "600"},
      {"BatteryBankSize", "65536", false, "0"},
      {"SystemVoltage", "256", false, "0"},
      {"SystemVoltage", "12.5", false, "0"},
      {"SystemVoltage", "", false, "0"},
      {"NoSuchField", "1", false, "absent"},
  };
  for (const Case& c : cases) {
    RegulatorSettings settings;
    EXPECT_EQ(SetSettingsField(settings, c.name, c.value), c.set) << c.name << "=" << c.value;
    EXPECT_EQ(ValueOf(settings, c.name), c.shown) << c.name << "=" << c.value;
  }
}

TEST(SettingsFieldsTest, ChangesListEveryDifferingFieldAndEveryByteOutsideTheRecord) {
  const SettingsImage before = SampleImage();
  // Identical images give no changes.
  EXPECT_TRUE(SettingsChanges(before, before).empty());

  RegulatorSettings settings;
  UnpackSettingsImage(before, settings);
  ASSERT_TRUE(SetSettingsField(settings, "Profiles[1].BulkVoltage", "14.60"));
  SettingsImage after = before;
  PackSettingsImage(settings, after);
  // Byte 200 lies outside the record and byte 0 is left alone by packing, so both can only appear
  // by index. Their old values, 20 and 0, come from SampleImage.
  after[200] = 7;
  after[0] = 1;
  const std::vector<SettingsChange> changes = SettingsChanges(before, after);
  // The old bulk voltage is computed by unpacking rather than written out, so it follows whatever
  // the layout puts at that profile.
  const std::string oldBulk = ValueOf(
      [&] {
        RegulatorSettings old;
        UnpackSettingsImage(before, old);
        return old;
      }(),
      "Profiles[1].BulkVoltage");
  EXPECT_NE(
      std::find(changes.begin(), changes.end(), SettingsChange{"Profiles[1].BulkVoltage", oldBulk, "14.60"}),
      changes.end());
  EXPECT_NE(std::find(changes.begin(), changes.end(), SettingsChange{"Image[200]", "20", "7"}),
            changes.end());
  EXPECT_NE(std::find(changes.begin(), changes.end(), SettingsChange{"Image[0]", "0", "1"}), changes.end());
}

TEST(SettingsFieldsTest, ABytePairTheRecordCannotShowIsListedAsItself) {
  SettingsImage before{};
  SettingsImage after{};
  // Before, the pair is (0, 50). After, it is (0, 150), whose value 1.50 the record would pack as
  // (1, 50), so no TachComp change can describe it and byte 22 is listed raw.
  before[22] = 50;  // TachComp hundredths: 0.50
  after[21] = 0;
  after[22] = 150;  // 1.50 by value, but not as the regulator's pair
  const std::vector<SettingsChange> changes = SettingsChanges(before, after);
  EXPECT_NE(std::find(changes.begin(), changes.end(), SettingsChange{"Image[22]", "50", "150"}),
            changes.end());
}

}  // namespace
}  // namespace korva
