// Text from the support server or a technician's browser, given to every support decoder: kind and
// origin always name a known one, whatever decodes encodes to a text that decodes the same again,
// and a page's message is cut from the page, never grown.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "protocol/support_message.h"

namespace {

using korva::SupportMessage;

// What an incoming message's data turns into once it has travelled out again and back.
std::string AfterTravel(std::string data) {
  for (char& c : data) {
    const SupportMessage one{.Data = std::string(1, c)};
    if (korva::EncodeSupportMessage(one).back() == '_') c = ' ';
  }
  return data;
}

void CheckReply(std::string_view text) {
  const SupportMessage current{.Kind = korva::KindChat, .Origin = korva::kOriginTechnician};
  const std::optional<SupportMessage> reply = korva::DecodeSupportReply(text, current);
  if (!reply) return;
  FUZZ_CHECK(reply->Kind <= korva::KindRegulator2Settings);
  FUZZ_CHECK(reply->Origin <= korva::kOriginTechnician);
  const std::optional<SupportMessage> again =
      korva::DecodeSupportReply(korva::EncodeSupportMessage(*reply), current);
  FUZZ_CHECK(again && again->Kind == reply->Kind && again->Origin == reply->Origin);
  FUZZ_CHECK(again->Data == AfterTravel(reply->Data));
}

// Reals are rounded on the way out, so the text of a decoded record is what must come back.
void CheckTelemetry(std::string_view text) {
  const std::optional<korva::TelemetryRecord> record = korva::DecodeTelemetry(text);
  if (!record) return;
  for (const char separator : {'.', ','}) {
    const std::string sent = korva::EncodeTelemetry(*record, separator);
    const std::optional<korva::TelemetryRecord> back = korva::DecodeTelemetry(sent);
    FUZZ_CHECK(back && korva::EncodeTelemetry(*back, separator) == sent);
  }
}

void CheckSettingsImage(std::string_view text) {
  const std::optional<korva::SettingsImage> image = korva::DecodeSettingsImage(text);
  if (!image) return;
  FUZZ_CHECK(korva::DecodeSettingsImage(korva::EncodeSettingsImage(*image)) == image);
}

void CheckPage(std::string_view text) {
  const std::optional<std::string> message = korva::CutSupportPage(text);
  if (message) FUZZ_CHECK(message->size() <= text.size() && text.find(*message) != std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckReply(text);
  CheckTelemetry(text);
  CheckSettingsImage(text);
  CheckPage(text);
  return 0;
}
