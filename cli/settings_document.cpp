/*
 * Converts a regulator's settings image to and from an indented JSON document that holds the
 * regulator number, the raw image bytes and the decoded settings. SettingsJson and its helpers lay
 * out the unpacked settings as nested objects and arrays, with decimal quantities rounded to
 * hundredths. Reading back uses only the image array and checks it element by element; a
 * document's regulator number and decoded settings are ignored.
 */
#include "cli/settings_document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace korva {
namespace {

// Decimal quantities travel in hundredths, and show so.
QJsonValue Hundredths(float value) { return std::round(double{value} * 100.0) / 100.0; }

template <std::size_t N>
QJsonArray Bytes(const std::array<std::uint8_t, N>& bytes) {
  QJsonArray array;
  for (const std::uint8_t byte : bytes) array.append(int{byte});
  return array;
}

QJsonObject ProfileJson(const ChargingProfileSettings& profile) {
  QJsonArray values;
  // A float such as 13.8f is about 13.80000019 as a double, and rounding to hundredths stores
  // 13.8.
  for (const float value : profile.ProfileValues) values.append(Hundredths(value));
  // The int{...} conversions compile only while each field's type fits in int without narrowing.
  return {{"ProfileValues", values},
          {"WarmUpDuration", int{profile.WarmUpDuration}},
          {"BulkVoltage", Hundredths(profile.BulkVoltage)},
          {"BulkDuration", int{profile.BulkDuration}},
          {"FloatVoltage", Hundredths(profile.FloatVoltage)}};
}

}  // namespace

QJsonObject SettingsJson(const RegulatorSettings& s) {
  QJsonArray profiles;
  for (const ChargingProfileSettings& profile : s.Profiles) profiles.append(ProfileJson(profile));
  return {{"CarriedBytes1To3", Bytes(s.CarriedBytes1To3)},
          {"SystemVoltage", int{s.SystemVoltage}},
          {"PulleyRatioNumerator", int{s.PulleyRatioNumerator}},
          {"PulleyRatioDenominator", int{s.PulleyRatioDenominator}},
          {"AlternatorPoles", int{s.AlternatorPoles}},
          {"CarriedBytes8To11", Bytes(s.CarriedBytes8To11)},
          {"EngineLocation", int{s.EngineLocation}},
          {"ChargingProfile", int{s.ChargingProfile}},
          {"BatteryTempSetPoint1", int{s.BatteryTempSetPoint1}},
          {"BatteryTempSetPoint2", int{s.BatteryTempSetPoint2}},
          {"AlternatorTempSetPoint1", int{s.AlternatorTempSetPoint1}},
          {"AlternatorTempSetPoint2", int{s.AlternatorTempSetPoint2}},
          {"BatteryBankSize", int{s.BatteryBankSize}},
          {"CarriedByte20", int{s.CarriedByte20}},
          {"TachComp", Hundredths(s.TachComp)},
          {"CarriedWord23To24", int{s.CarriedWord23To24}},
          {"ShuntResistance", int{s.ShuntResistance}},
          {"Profiles", profiles}};
}

QByteArray SettingsDocument(int regulator, const SettingsImage& image) {
  RegulatorSettings settings;
  UnpackSettingsImage(image, settings);
  const QJsonObject document{
      {"regulator", regulator}, {"image", Bytes(image)}, {"settings", SettingsJson(settings)}};
  return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

std::optional<SettingsImage> ReadSettingsDocument(const QByteArray& content, std::string& problem) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(content, &error);
  if (error.error != QJsonParseError::NoError) {
    problem =
        "not JSON (" + error.errorString().toStdString() + " at offset " + std::to_string(error.offset) + ")";
    return std::nullopt;
  }
  // A document whose top level is not an object, or that has no image array, gives an empty array
  // and is reported as found 0.
  const QJsonArray bytes = document.object().value("image").toArray();
  if (bytes.size() != static_cast<qsizetype>(kSettingsImageSize)) {
    problem = "\"image\" must be an array of 256 numbers, found " + std::to_string(bytes.size());
    return std::nullopt;
  }
  SettingsImage image{};
  for (std::size_t i = 0; i < kSettingsImageSize; ++i) {
    // Anything that is not a number reads as -1, and the negated test also rejects NaN, so 12.5,
    // 256, -1 and text are all refused, with the byte's index reported.
    const double value = bytes[static_cast<qsizetype>(i)].toDouble(-1);
    if (!(value >= 0 && value <= 255 && value == std::floor(value))) {
      problem = "image byte " + std::to_string(i) + " is not a whole number from 0 to 255";
      return std::nullopt;
    }
    image[i] = static_cast<std::uint8_t>(value);
  }
  return image;
}

}  // namespace korva
