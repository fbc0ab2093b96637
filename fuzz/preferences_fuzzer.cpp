// The stored preferences file with any content, loaded as the program loads it at start: loading
// always gives preferences, either all the stored values or the default set points with the unit in
// use, it leaves the file holding what it gave, and saving them and loading again gives them back.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "preferences/preferences.h"

namespace {

using korva::Preferences;
using korva::TemperatureUnit;

// The unit the program shows before the file is read; not the default, so that falling back shows.
constexpr TemperatureUnit kUnitInUse = TemperatureUnit::Fahrenheit;

QString StoreFile() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brindale/TAV.conf"); }

void WriteStore(const std::uint8_t* data, std::size_t size) {
  QFile file(StoreFile());
  FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) == qint64(size));
}

std::optional<Preferences> Stored() { return korva::ReadStoredPreferences(QSettings()); }

std::optional<Preferences> Load(TemperatureUnit unit) {
  QSettings store;
  return korva::LoadPreferences(store, unit);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The store lives where the program's would, under a configuration folder of this run's own; in
  // memory where there is a place for it, as every input is written and synced more than once.
  const QString base =
      QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
  static QTemporaryDir folder(base + QStringLiteral("/korva-preferences-fuzz-XXXXXX"));
  FUZZ_CHECK(folder.isValid() && QDir(folder.path()).mkpath(QStringLiteral("Brindale")));
  qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
  QCoreApplication::setOrganizationName(QStringLiteral("Brindale"));
  QCoreApplication::setApplicationName(QStringLiteral("TAV"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Qt reads an "@Variant(...)" value through its own binary serialisation and allocates whatever
  // length it finds there before checking it (gigabytes for a few bytes), which is Qt's concern and
  // not the preferences' rules: such contents are left to Qt.
  if (std::string_view(reinterpret_cast<const char*>(data), size).find("@Variant(") != std::string_view::npos)
    return 0;
  WriteStore(data, size);
  const std::optional<Preferences> stored = Stored();
  const std::optional<Preferences> loaded = Load(kUnitInUse);
  FUZZ_CHECK(loaded);
  FUZZ_CHECK(loaded->Unit == TemperatureUnit::Celsius || loaded->Unit == TemperatureUnit::Fahrenheit);
  FUZZ_CHECK(loaded == (stored ? *stored : Preferences{kUnitInUse, {}}));
  FUZZ_CHECK(Stored() == loaded);
  {
    QSettings store;
    korva::SavePreferences(store, *loaded);
  }
  FUZZ_CHECK(Load(TemperatureUnit::Celsius) == loaded);
  return 0;
}
