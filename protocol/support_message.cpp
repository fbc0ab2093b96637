/*
 * Converts between the program's data and the text of support messages exchanged with a shore
 * technician. It handles the two-digit message envelope, telemetry as 58 "$"-terminated fields,
 * settings images as 256 "$"-terminated bytes, and the message cut out of a support page.
 * Telemetry encoding and decoding share one walk, VisitTelemetryText: given a TelemetryWriter it
 * builds text, and given a TelemetryReader it fills a record, so both sides take fields in the
 * same order. The reader splits the text with Fields first and keeps one ok flag, which any bad or
 * missing field clears and which is checked once after the walk.
 */
#include "protocol/support_message.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace korva {
namespace {

constexpr char kSeparator = '$';
constexpr char kUnsafeStandIn = '_';
constexpr std::size_t kTelemetryFieldCount = 58;

// The 62 letters and digits plus nine punctuation marks make up the 71 characters a payload keeps.
// "$" is among them, so field separators survive encoding, while "," and the space do not.
bool IsPayloadSafe(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  switch (c) {
    case '!':
    case '$':
    case '(':
    case ')':
    case '*':
    case '+':
    case '-':
    case '.':
    case '_':
      return true;
    default:
      return false;
  }
}

// Five significant digits, then shown with three decimals.
std::string RealText(float value, char decimalSeparator) {
  double rounded = double{value};
  if (rounded != 0 && std::isfinite(rounded)) {
    // Counts the digits before the point: 12.3456 gives floor(1.09) + 1 = 2, so the scale is 10^3
    // and the value rounds to 12.346. Zero and non-finite values skip this step because their
    // log10 is not finite.
    const int integerDigits = static_cast<int>(std::floor(std::log10(std::fabs(rounded)))) + 1;
    const double scale = std::pow(10.0, 5 - integerDigits);
    rounded = std::round(rounded * scale) / scale;
  }
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 3);
  std::string field(text, result.ptr);
  // Only the point is replaced: with "," as the separator, 12.346 becomes "12,346".
  if (const std::size_t point = field.find('.'); point != std::string::npos) field[point] = decimalSeparator;
  return field;
}

// The record's fields in the order the telemetry text carries them: the visitor's order, except that
// each regulator's model and validity flags travel at the end.
template <typename Record, typename Out>
void VisitTelemetryText(Record& t, Out&& out) {
  // Each regulator contributes 20 fields (2 reals, 10 flags, 8 integers). The 40 from both, 8
  // system values, 8 validity flags and 2 models make the 58 the decoder requires.
  const auto regulator = [&out](auto& r) {
    out.Real(r.Voltage);
    out.Real(r.TachComp);
    for (auto* flag : {&r.Connected, &r.KTRMode, &r.WarningFault, &r.Ignition, &r.CriticalFault,
                       &r.SettingsFault, &r.SlaveMode, &r.SettingsBusy, &r.AuxStatus, &r.RPMFault})
      out.Flag(*flag);
    for (auto* number : {&r.MeasuredField, &r.ChargingStage, &r.EngineRPM, &r.Side, &r.SOC, &r.Temperature,
                         &r.AlternatorCurrent, &r.AlternatorTemperature})
      out.Integer(*number);
  };
  regulator(t.Regulator1);
  regulator(t.Regulator2);
  out.Flag(t.FRSActive);
  out.Integer(t.FRSValue);
  out.Integer(t.SlaveField);
  out.Real(t.BatteryVoltage);
  for (auto* number : {&t.BatteryTemperature, &t.BatteryCurrent, &t.BMSSOC, &t.BMSStatus})
    out.Integer(*number);
  for (auto* flag : {&t.BatteryTemperatureValid, &t.BatteryVoltageValid, &t.BatteryCurrentValid, &t.BMSValid})
    out.Flag(*flag);
  for (auto* flag : {&t.Regulator1.AlternatorTemperatureValid, &t.Regulator1.AlternatorCurrentValid,
                     &t.Regulator2.AlternatorTemperatureValid, &t.Regulator2.AlternatorCurrentValid})
    out.Flag(*flag);
  out.Model(t.Regulator1.Model);
  out.Model(t.Regulator2.Model);
}

// The writing side of the walk: every value becomes its text followed by "$", appended to text.
struct TelemetryWriter {
  char decimalSeparator;
  std::string text;

  void Field(const std::string& value) {
    text += value;
    text += kSeparator;
  }
  void Real(float value) { Field(RealText(value, decimalSeparator)); }
  void Flag(bool value) { Field(value ? "-1" : "0"); }
  void Integer(std::int32_t value) { Field(std::to_string(value)); }
  void Model(RegulatorModel model) { Integer(static_cast<std::int32_t>(model)); }
};

// Splits "a$b$c$" into its fields; the text must end with the separator.
std::vector<std::string_view> Fields(std::string_view text) {
  // Text that does not end in "$" yields an empty list, which DecodeTelemetry rejects on count;
  // "a$$" yields "a" followed by an empty field.
  std::vector<std::string_view> fields;
  while (!text.empty()) {
    const std::size_t end = text.find(kSeparator);
    if (end == std::string_view::npos) return {};
    fields.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return fields;
}

template <typename Number>
bool ParseWhole(std::string_view field, Number& value) {
  // from_chars does not accept a leading "+", so it is skipped here; a lone "+" leaves an empty
  // field, which fails.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
  return !field.empty() && result.ec == std::errc{} && result.ptr == field.data() + field.size();
}

struct TelemetryReader {
  std::vector<std::string_view> fields;
  std::size_t next = 0;
  bool ok = true;

  // Running out of fields marks the read as failed and returns an empty field, which every parser
  // then also rejects.
  std::string_view Take() {
    if (next == fields.size()) {
      ok = false;
      return {};
    }
    return fields[next++];
  }
  void Real(float& value) {
    std::string field(Take());
    // Any of these is read as the point. A writer may use ",", and EncodeSupportMessage turns ","
    // and the space into "_", so "12,346" may arrive as "12_346".
    for (char& c : field)
      if (c == ',' || c == '_' || c == ' ') c = '.';
    double parsed = 0;
    const auto result = std::from_chars(field.data(), field.data() + field.size(), parsed);
    ok = ok && !field.empty() && result.ec == std::errc{} && result.ptr == field.data() + field.size();
    value = static_cast<float>(parsed);
  }
  void Flag(bool& value) {
    const std::string_view field = Take();
    ok = ok && (field == "-1" || field == "0");
    value = field == "-1";
  }
  // ParseWhole runs before ok is tested, so Take still advances after an earlier failure.
  void Integer(std::int32_t& value) { ok = ParseWhole(Take(), value) && ok; }
  void Model(RegulatorModel& model) {
    std::int32_t code = 0;
    Integer(code);
    // The check is against the enum's one-byte type, not against the three named models.
    ok = ok && code >= 0 && code <= 255;
    model = static_cast<RegulatorModel>(code);
  }
};

}  // namespace

std::string EncodeSupportMessage(const SupportMessage& message) {
  // Kind and origin are written as decimal numbers ahead of the data, so the enums' single-digit
  // values give the two leading digits.
  std::string text = std::to_string(message.Kind) + std::to_string(message.Origin);
  text += message.Data.empty() ? std::string(kNoData) : message.Data;
  for (char& c : text)
    if (!IsPayloadSafe(static_cast<unsigned char>(c))) c = kUnsafeStandIn;
  return text;
}

std::optional<SupportMessage> DecodeSupportReply(std::string_view message, const SupportMessage& current) {
  // A reply needs two digits and at least one data character.
  if (message.size() < 3) return std::nullopt;
  const auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : -1; };
  const int kind = digit(message[0]);
  const int origin = digit(message[1]);
  if (kind < 0 || origin < 0) return std::nullopt;
  std::string data(message.substr(2));
  for (char& c : data)
    if (c == kUnsafeStandIn) c = ' ';
  if (data.empty() || data == kNoData) return std::nullopt;
  // Kind digits 4..9 and origin digits 2..9 fall back to those of the message just sent.
  return SupportMessage{
      .Kind = kind <= KindRegulator2Settings ? static_cast<std::uint8_t>(kind) : current.Kind,
      .Origin = origin <= kOriginTechnician ? static_cast<std::uint8_t>(origin) : current.Origin,
      .Data = std::move(data)};
}

std::string EncodeTelemetry(const TelemetryRecord& record, char decimalSeparator) {
  TelemetryWriter writer{decimalSeparator, {}};
  VisitTelemetryText(record, writer);
  return writer.text;
}

std::optional<TelemetryRecord> DecodeTelemetry(std::string_view text) {
  TelemetryReader reader{Fields(text)};
  // Counting first rejects a short or long text before any field is parsed.
  if (reader.fields.size() != kTelemetryFieldCount) return std::nullopt;
  TelemetryRecord record;
  VisitTelemetryText(record, reader);
  if (!reader.ok) return std::nullopt;
  return record;
}

// Produces "0$255$..." with 256 entries, the layout DecodeSettingsImage reads back.
std::string EncodeSettingsImage(const SettingsImage& image) {
  std::string text;
  for (const std::uint8_t byte : image) {
    text += std::to_string(byte);
    text += kSeparator;
  }
  return text;
}

std::optional<SettingsImage> DecodeSettingsImage(std::string_view text) {
  SettingsImage image{};
  for (std::uint8_t& byte : image) {
    const std::size_t end = text.find(kSeparator);
    long long value = 0;
    // Each of the 256 fields must end in "$". Only the low eight bits are kept, so "300" becomes
    // 44.
    if (end == std::string_view::npos || !ParseWhole(text.substr(0, end), value)) return std::nullopt;
    byte = static_cast<std::uint8_t>(value & 0xFF);
    text.remove_prefix(end + 1);
  }
  return image;
}

std::optional<std::string> CutSupportPage(std::string_view page) {
  const std::size_t body = page.find("<body>");
  if (body == std::string_view::npos) return std::nullopt;
  // 6 is the length of "<body>".
  std::string_view rest = page.substr(body + 6);
  // Skips the rest of the tag's line; without a line feed, the message starts right after the tag.
  if (const std::size_t lineFeed = rest.find('\n'); lineFeed != std::string_view::npos)
    rest.remove_prefix(lineFeed + 1);
  const std::size_t end = rest.find('<');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view message = rest.substr(0, end);
  // A page carrying "nil" gives an empty message rather than nothing, so callers can tell an empty
  // page from a malformed one.
  return message == kNoData ? std::string{} : std::string(message);
}

}  // namespace korva
