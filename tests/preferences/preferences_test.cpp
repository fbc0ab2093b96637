/*
 * Tests saving and loading the temperature unit, the four set points and the Signal K preference
 * through QSettings INI files in a fresh temporary folder. Any missing or unreadable value makes
 * loading write every default back while keeping the unit the caller passes. A store that cannot
 * be used yields nothing, and stored integers keep only their low byte.
 */
#include "preferences/preferences.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace korva {
namespace {

class PreferencesTest : public testing::Test {
 protected:
  QSettings Store() const { return QSettings(dir.filePath("TAV.conf"), QSettings::IniFormat); }

  void Write(std::initializer_list<std::pair<const char*, QVariant>> values) const {
    QSettings store = Store();
    for (const auto& [name, value] : values) store.setValue(name, value);
  }

  // Each test gets its own folder from this QTemporaryDir, so no file carries over from one test
  // to the next.
  QTemporaryDir dir;
};

TEST_F(PreferencesTest, FirstRunStoresTheDefaultsInCelsius) {
  QSettings store = Store();
  const auto loaded = LoadPreferences(store, TemperatureUnit::Celsius);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, Preferences{});
  QSettings reread = Store();
  EXPECT_EQ(reread.value("ShowTemperatureC").toInt(), 1);
  EXPECT_EQ(reread.value("AlternatorTempSetPoint1").toInt(), 90);
  EXPECT_EQ(reread.value("AlternatorTempSetPoint2").toInt(), 100);
  EXPECT_EQ(reread.value("BatteryTempSetPoint1").toInt(), 40);
  EXPECT_EQ(reread.value("BatteryTempSetPoint2").toInt(), 50);
}

TEST_F(PreferencesTest, SaveAndLoadRoundTrip) {
  const Preferences chosen{TemperatureUnit::Fahrenheit, {75, 80, 35, 45}};
  {
    QSettings store = Store();
    SavePreferences(store, chosen);
  }
  QSettings store = Store();
  EXPECT_EQ(LoadPreferences(store, TemperatureUnit::Celsius), chosen);
}

TEST_F(PreferencesTest, StoredIntegersAreTakenByTheirLowByte) {
  // Worked numbers: 256 + 70 = 326 keeps its low byte 70, -1 becomes 255, and ShowTemperatureC 0
  // means Fahrenheit.
  Write({{"ShowTemperatureC", 0},
         {"AlternatorTempSetPoint1", 256 + 70},
         {"AlternatorTempSetPoint2", 80},
         {"BatteryTempSetPoint1", -1},
         {"BatteryTempSetPoint2", 50}});
  QSettings store = Store();
  const auto loaded = LoadPreferences(store, TemperatureUnit::Celsius);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->Unit, TemperatureUnit::Fahrenheit);
  EXPECT_EQ(loaded->SetPoints, (TemperatureSetPoints{70, 80, 255, 50}));
}

TEST_F(PreferencesTest, OneMissingOrMistypedValueBringsBackAllDefaultsWithTheCurrentUnit) {
  const std::pair<const char*, QVariant> broken[] = {
      {"BatteryTempSetPoint2", QVariant()}, {"AlternatorTempSetPoint1", "warm"}, {"ShowTemperatureC", "yes"}};
  for (const auto& [name, value] : broken) {
    SCOPED_TRACE(name);
    // The full valid set is written again on each pass, so the one broken key is the only
    // difference.
    Write({{"ShowTemperatureC", 1},
           {"AlternatorTempSetPoint1", 70},
           {"AlternatorTempSetPoint2", 80},
           {"BatteryTempSetPoint1", 30},
           {"BatteryTempSetPoint2", 45}});
    {
      QSettings store = Store();
      if (value.isValid())
        store.setValue(name, value);
      else
        store.remove(name);
    }
    QSettings store = Store();
    // ShowTemperatureC is stored as 1, yet the Fahrenheit passed in is kept, and every set point
    // goes back to its default, not only the broken one.
    EXPECT_EQ(LoadPreferences(store, TemperatureUnit::Fahrenheit),
              (Preferences{TemperatureUnit::Fahrenheit, TemperatureSetPoints{}}));
    QSettings reread = Store();
    EXPECT_EQ(reread.value("AlternatorTempSetPoint1").toInt(), 90);
    EXPECT_EQ(reread.value("BatteryTempSetPoint2").toInt(), 50);
    EXPECT_EQ(reread.value("ShowTemperatureC").toInt(), 0);
  }
}

TEST_F(PreferencesTest, AnUnusableStoreChangesNothing) {
  // /proc refuses new folders, so this store can be neither read nor written: loading gives
  // nullopt and saving leaves no keys.
  QSettings store("/proc/no-such-folder/TAV.conf", QSettings::IniFormat);
  EXPECT_EQ(LoadPreferences(store, TemperatureUnit::Fahrenheit), std::nullopt);
  SavePreferences(store, Preferences{});
  EXPECT_TRUE(store.allKeys().isEmpty());
}

TEST_F(PreferencesTest, SignalKIsOffUntilChosenAndKeepsAddressAndToken) {
  // A fresh store reads as the default SignalKPreference; the saved address and a token containing
  // spaces must come back unchanged.
  EXPECT_EQ(ReadSignalKPreference(Store()), SignalKPreference{});
  const SignalKPreference chosen{true, "ws://boat.local:3000", "token with spaces"};
  {
    QSettings store = Store();
    SaveSignalKPreference(store, chosen);
  }
  EXPECT_EQ(ReadSignalKPreference(Store()), chosen);
}

}  // namespace
}  // namespace korva
