#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/regulator_settings.h"
#include "protocol/telemetry_record.h"

namespace korva {

// What a support message carries; the digit that leads it.
enum SupportMessageKind : std::uint8_t {
  KindTelemetry = 0,
  KindRegulator1Settings = 1,
  KindChat = 2,
  KindRegulator2Settings = 3,
};

// Who wrote a support message: the program, or the technician on shore.
enum SupportOrigin : std::uint8_t { kOriginProgram = 0, kOriginTechnician = 1 };

// The data of a technician's message that asks for telemetry or a regulator's settings.
inline constexpr std::string_view kRequestMarker = "!";
// The data of a message that carries nothing.
inline constexpr std::string_view kNoData = "nil";

struct SupportMessage {
  std::uint8_t Kind = KindTelemetry;
  std::uint8_t Origin = kOriginProgram;
  std::string Data;

  bool operator==(const SupportMessage&) const = default;
};

// The two digits, then the data ("nil" when empty), with every byte outside the 71 payload-safe
// characters turned into "_".
std::string EncodeSupportMessage(const SupportMessage& message);

// Splits a received message into kind, origin and data, every "_" read back as a space. A kind or origin
// digit outside its range keeps the one of `current` (the message just sent). Nothing for a message
// shorter than three characters, a non-digit in either place, or empty or "nil" data.
std::optional<SupportMessage> DecodeSupportReply(std::string_view message, const SupportMessage& current);

// The record's 58 fields, each followed by "$": reals to five significant digits shown with three
// decimals and `decimalSeparator`, integers, flags as "-1"/"0", models as their code.
std::string EncodeTelemetry(const TelemetryRecord& record, char decimalSeparator);

// The inverse, for the support relay: a telemetry text back into a record. Any of ".", ",", "_" or a
// space is taken as the decimal separator. Nothing unless all 58 fields were read.
std::optional<TelemetryRecord> DecodeTelemetry(std::string_view text);

// The 256 bytes as decimal numbers, each followed by "$".
std::string EncodeSettingsImage(const SettingsImage& image);

// A settings-image text back into an image: the low eight bits of each of the first 256 numbers.
// Nothing when a field is missing, empty or not a whole number; text after the 256th "$" is ignored.
std::optional<SettingsImage> DecodeSettingsImage(std::string_view text);

// The message a support page carries: the text after "<body>" and the line feed that follows it, up
// to the first "<" ("nil" read as empty). Nothing when the page has no "<body>" or no "<" after it.
std::optional<std::string> CutSupportPage(std::string_view page);

}  // namespace korva
