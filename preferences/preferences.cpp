/*
 * Maps the preferences onto QSettings keys. The unit and set points are read as a whole: each
 * value goes through its string form and must parse as an integer, and one bad value makes
 * LoadPreferences write back default set points with the caller's current unit. The log-time and
 * Signal K values are read with plain defaults and written without an explicit sync.
 */
#include "preferences/preferences.h"

namespace korva {
namespace {

const char* const kShowTemperatureC = "ShowTemperatureC";
const char* const kAlternatorTempSetPoint1 = "AlternatorTempSetPoint1";
const char* const kAlternatorTempSetPoint2 = "AlternatorTempSetPoint2";
const char* const kBatteryTempSetPoint1 = "BatteryTempSetPoint1";
const char* const kBatteryTempSetPoint2 = "BatteryTempSetPoint2";

std::optional<int> ReadInteger(const QSettings& store, const char* name) {
  bool ok = false;
  // Going through toString accepts a stored text such as "30" as well as a number; a missing key
  // gives an empty string, which fails to parse.
  const int value = store.value(name).toString().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// A stored set point is taken by its low byte.
std::optional<std::uint8_t> ReadSetPoint(const QSettings& store, const char* name) {
  const auto value = ReadInteger(store, name);
  // E.g. a stored 300 becomes 44 (300 & 0xFF), and a stored -1 becomes 255.
  return value ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*value & 0xFF)) : std::nullopt;
}

// The store is opened for writing, as loading may have to rewrite it.
bool Usable(const QSettings& store) { return store.status() != QSettings::AccessError && store.isWritable(); }

}  // namespace

std::optional<Preferences> ReadStoredPreferences(const QSettings& store) {
  const auto alternator1 = ReadSetPoint(store, kAlternatorTempSetPoint1);
  const auto alternator2 = ReadSetPoint(store, kAlternatorTempSetPoint2);
  const auto battery1 = ReadSetPoint(store, kBatteryTempSetPoint1);
  const auto battery2 = ReadSetPoint(store, kBatteryTempSetPoint2);
  const auto celsius = ReadInteger(store, kShowTemperatureC);
  if (!alternator1 || !alternator2 || !battery1 || !battery2 || !celsius) return std::nullopt;
  // Any nonzero number means Celsius, so a stored 2 reads as Celsius too.
  return Preferences{*celsius != 0 ? TemperatureUnit::Celsius : TemperatureUnit::Fahrenheit,
                     {*alternator1, *alternator2, *battery1, *battery2}};
}

std::optional<Preferences> LoadPreferences(QSettings& store, TemperatureUnit currentUnit) {
  if (!Usable(store)) return std::nullopt;
  if (auto stored = ReadStoredPreferences(store)) return stored;
  // TemperatureSetPoints{} gives the default set points, saved at once so the next read finds a
  // complete set.
  const Preferences defaults{currentUnit, TemperatureSetPoints{}};
  SavePreferences(store, defaults);
  return defaults;
}

void SavePreferences(QSettings& store, const Preferences& preferences) {
  if (!Usable(store)) return;
  store.setValue(kShowTemperatureC, preferences.Unit == TemperatureUnit::Celsius ? 1 : 0);
  store.setValue(kAlternatorTempSetPoint1, int{preferences.SetPoints.AlternatorTempSetPoint1});
  store.setValue(kAlternatorTempSetPoint2, int{preferences.SetPoints.AlternatorTempSetPoint2});
  store.setValue(kBatteryTempSetPoint1, int{preferences.SetPoints.BatteryTempSetPoint1});
  store.setValue(kBatteryTempSetPoint2, int{preferences.SetPoints.BatteryTempSetPoint2});
  // sync pushes the values to storage now; the later setters here leave that to QSettings.
  store.sync();
}

namespace {
const QString kLogTimeOfRowsKey = QStringLiteral("LogTimeOfRows");
const QString kSignalKPublishKey = QStringLiteral("SignalKPublish");
const QString kSignalKServerKey = QStringLiteral("SignalKServer");
const QString kSignalKTokenKey = QStringLiteral("SignalKToken");
}  // namespace

// A missing key reads as false, so rows carry no time column until the user turns it on.
bool LogTimeOfRows(const QSettings& store) { return store.value(kLogTimeOfRowsKey, false).toBool(); }

void SetLogTimeOfRows(QSettings& store, bool on) { store.setValue(kLogTimeOfRowsKey, on); }

SignalKPreference ReadSignalKPreference(const QSettings& store) {
  return {store.value(kSignalKPublishKey, false).toBool(), store.value(kSignalKServerKey).toString(),
          store.value(kSignalKTokenKey).toString()};
}

void SaveSignalKPreference(QSettings& store, const SignalKPreference& preference) {
  store.setValue(kSignalKPublishKey, preference.Publish);
  store.setValue(kSignalKServerKey, preference.Server);
  store.setValue(kSignalKTokenKey, preference.Token);
}

}  // namespace korva
