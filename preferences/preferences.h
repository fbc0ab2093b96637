#pragma once

#include <QSettings>
#include <optional>

#include "display/temperature_units.h"

namespace korva {

// The per-user preferences: the temperature unit and the four temperature set points.
struct Preferences {
  TemperatureUnit Unit = TemperatureUnit::Celsius;
  TemperatureSetPoints SetPoints;

  bool operator==(const Preferences&) const = default;
};

// The stored preferences as they stand; nothing when a value is missing or not a whole number.
std::optional<Preferences> ReadStoredPreferences(const QSettings& store);

// Reads the stored preferences. A value that is missing or not a whole number makes all four set
// points fall back to their defaults, which are stored at once together with the current unit.
// Nothing when the store cannot be used: the caller keeps what it has.
std::optional<Preferences> LoadPreferences(QSettings& store, TemperatureUnit currentUnit);

// Writes the preferences; a store that cannot be used is left alone.
void SavePreferences(QSettings& store, const Preferences& preferences);

// Whether data logs lead each row with its time; a value of its own, off unless the user chose it.
bool LogTimeOfRows(const QSettings& store);
void SetLogTimeOfRows(QSettings& store, bool on);

// Where the window publishes its readings on the boat's network; off until the user turns it on.
struct SignalKPreference {
  bool Publish = false;
  QString Server;  // ws://HOST:PORT or wss://HOST:PORT
  QString Token;   // sent as a bearer token when not empty

  bool operator==(const SignalKPreference&) const = default;
};

SignalKPreference ReadSignalKPreference(const QSettings& store);
void SaveSignalKPreference(QSettings& store, const SignalKPreference& preference);

}  // namespace korva
