/*
 * Checks the relay's side of the support exchange. DataParameter takes the data value from a
 * request target, and ParseBoatMessage accepts only text the program itself could have encoded.
 * SupportPage wraps a reply, or nil, in the HTML page that CutSupportPage reads back.
 * TelemetryText and SettingsText give whole, valid payloads for the parse cases.
 */
#include "relay/boat_message.h"

#include <gtest/gtest.h>

namespace korva::relay {
namespace {

std::string TelemetryText() { return EncodeTelemetry(TelemetryRecord{}, '.'); }

std::string SettingsText() {
  SettingsImage image{};
  image[5] = 200;
  return EncodeSettingsImage(image);
}

TEST(BoatMessageTest, TheDataParameterIsPercentDecodedWithThePlusKept) {
  struct Case {
    const char* target;
    std::optional<std::string> data;
  };
  // Percent escapes are decoded but '+' stays '+'. A '%' without two hex digits after it fails, as
  // does a target with no data parameter, while an empty value is kept as empty.
  const Case cases[] = {
      {"/support.php?data=20Hello_world", "20Hello_world"},
      {"/support.php?data=20a%2Bb+c%24", "20a+b+c$"},
      {"/support.php?x=1&data=00nil&y=2", "00nil"},
      {"/support.php?data=", ""},
      {"/support.php", std::nullopt},
      {"/support.php?other=20x", std::nullopt},
      {"/support.php?data=20%", std::nullopt},
      {"/support.php?data=20%4", std::nullopt},
      {"/support.php?data=20%zz", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DataParameter(c.target), c.data) << c.target;
}

TEST(BoatMessageTest, OnlyMessagesInTheProgramsOwnEncodingAreTaken) {
  struct Case {
    std::string wire;
    std::optional<SupportMessage> parsed;
  };
  // Only program origin and kinds 0 to 3 pass, with '_' coming back as a space and nil as empty
  // data. A character the encoder never emits, or a telemetry or settings payload that does not
  // decode whole, rejects the message.
  const Case cases[] = {
      {"20Hello_world", SupportMessage{KindChat, kOriginProgram, "Hello world"}},
      {"00nil", SupportMessage{KindTelemetry, kOriginProgram, ""}},
      {"30nil", SupportMessage{KindRegulator2Settings, kOriginProgram, ""}},
      {"00" + TelemetryText(), SupportMessage{KindTelemetry, kOriginProgram, TelemetryText()}},
      {"10" + SettingsText(), SupportMessage{KindRegulator1Settings, kOriginProgram, SettingsText()}},
      {"20!$()*+-.", SupportMessage{KindChat, kOriginProgram, "!$()*+-."}},
      {"", std::nullopt},
      {"20", std::nullopt},
      {"40Hello", std::nullopt},  // no such kind
      {"21Hello", std::nullopt},  // the technician's origin
      {"x0Hello", std::nullopt},
      {"20a b", std::nullopt},       // a space travels as "_"
      {"20<script>", std::nullopt},  // never in the program's encoding
      {"20caf\xc3\xa9", std::nullopt},
      {"0012.5$", std::nullopt},   // telemetry short of its fields
      {"1012$34$", std::nullopt},  // settings short of 256 numbers
      {"30" + SettingsText().replace(0, 1, "x"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseBoatMessage(c.wire), c.parsed) << c.wire;
}

TEST(BoatMessageTest, ThePageCarriesTheMessageOrNilAndTheProgramCutsItBack) {
  // The reply is encoded like any message, so '<', '>' and spaces become '_', and it is placed
  // right after "<body>" and a line break.
  EXPECT_EQ(SupportPage(std::nullopt), "<html><body>\nnil</body></html>");
  const SupportMessage chat{KindChat, kOriginTechnician, "Check the belt <now>"};
  const std::string page = SupportPage(chat);
  EXPECT_EQ(page, "<html><body>\n21Check_the_belt__now_</body></html>");
  EXPECT_EQ(CutSupportPage(page), "21Check_the_belt__now_");
}

}  // namespace
}  // namespace korva::relay
