#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <optional>
#include <string>

#include "protocol/regulator_settings.h"

namespace korva {

// The settings file of `korva-tav-cli settings`: one JSON document with the regulator's number, its
// 256-byte image and every field of the image.
QByteArray SettingsDocument(int regulator, const SettingsImage& image);

// Every field of the record as the document shows it.
QJsonObject SettingsJson(const RegulatorSettings& settings);

// The image of a settings file's content; nothing, with the reason, when the content is not one. Only
// "image" is read: the fields are there for people.
std::optional<SettingsImage> ReadSettingsDocument(const QByteArray& content, std::string& problem);

}  // namespace korva
