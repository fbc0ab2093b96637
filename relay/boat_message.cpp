/*
 * Pulls a boat's message out of a request target, checks it, and builds the page that answers a
 * poll. DataParameter finds and percent-decodes the data parameter. ParseBoatMessage turns that
 * text into a SupportMessage only when it re-encodes to exactly the same text and its payload
 * decodes for its kind. SupportPage wraps the outgoing message, or the no-data marker, in a
 * minimal HTML body.
 */
#include "relay/boat_message.h"

namespace korva::relay {
namespace {

// Gives the value of one hex digit in either case, or -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    // A "%" needs two more characters after it, so "%4" at the end of the text fails rather than
    // reading past it.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i + 1]);
    const int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // Each escape becomes one byte, high digit times 16 plus low digit: "%2F" gives 2 * 16 + 15 =
    // 47.
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return decoded;
}

// Telemetry and settings must read as such; an empty message only keeps the conversation alive.
bool CarriesWhatItsKindSays(const SupportMessage& message) {
  // Empty data passes for every kind.
  if (message.Data.empty()) return true;
  switch (message.Kind) {
    case KindTelemetry:
      return DecodeTelemetry(message.Data).has_value();
    case KindRegulator1Settings:
    case KindRegulator2Settings:
      return DecodeSettingsImage(message.Data).has_value();
    default:
      return true;
  }
}

}  // namespace

std::optional<std::string> DataParameter(std::string_view target) {
  const std::size_t question = target.find('?');
  if (question == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t end = query.find('&');
    const std::string_view pair = query.substr(0, end);
    // Pairs are scanned in order and the first one starting with "data=" wins. A pair such as
    // "xdata=1" does not match, and a pair without "=" is skipped.
    if (pair.starts_with("data=")) return PercentDecoded(pair.substr(5));
    query = end == std::string_view::npos ? std::string_view() : query.substr(end + 1);
  }
  return std::nullopt;
}

std::optional<SupportMessage> ParseBoatMessage(std::string_view message) {
  // Rejects a kind digit outside 0..3 and any origin digit other than 0, and needs at least one
  // data character after the two digits.
  if (message.size() < 3 || message[0] < '0' || message[0] > '3' || message[1] != '0') return std::nullopt;
  SupportMessage parsed{.Kind = static_cast<std::uint8_t>(message[0] - '0'),
                        .Origin = kOriginProgram,
                        .Data = std::string(message.substr(2))};
  // The no-data marker becomes empty data, and every "_" is then read back as a space.
  if (parsed.Data == kNoData) parsed.Data.clear();
  for (char& c : parsed.Data)
    if (c == '_') c = ' ';
  // Only a message in the program's own encoding encodes back to itself.
  if (EncodeSupportMessage(parsed) != message || !CarriesWhatItsKindSays(parsed)) return std::nullopt;
  return parsed;
}

std::string SupportPage(const std::optional<SupportMessage>& message) {
  return "<html><body>\n" + (message ? EncodeSupportMessage(*message) : std::string(kNoData)) +
         "</body></html>";
}

}  // namespace korva::relay
