/*
 * Covers the text that travels between the program and the support service. A message is a kind
 * digit, an origin digit and data in which every byte outside a fixed set of characters becomes
 * '_', with empty data written as nil. Replies are decoded against the message just sent.
 * Telemetry records and settings images are written as fields each ended by '$', and
 * CutSupportPage pulls the message out of the returned HTML page. Round trips are checked
 * alongside the inputs that must fail.
 */
#include "protocol/support_message.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

// Concatenates field times; zero or fewer times gives an empty string.
std::string Repeat(const std::string& field, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += field;
  return text;
}

TEST(SupportMessageTest, EncodingKeepsTheSafeCharactersAndStandsInForEveryOtherByte) {
  struct Case {
    std::uint8_t kind;
    std::uint8_t origin;
    const char* data;
    const char* wire;
  };
  // The wire digits are telemetry 0, regulator #1 settings 1, chat 2 and regulator #2 settings 3,
  // with program origin 0 and technician 1. Each byte of a control or non-ASCII character becomes
  // its own '_', so the five bytes after "c" give five.
  const Case cases[] = {
      {KindChat, kOriginProgram, "Hello world", "20Hello_world"},
      {KindTelemetry, kOriginProgram, "", "00nil"},
      {KindChat, kOriginProgram, "a,b;c\r\n\x01\xe9\xff", "20a_b_c_____"},
      {KindChat, kOriginProgram, "!$()*+-._09AZaz", "20!$()*+-._09AZaz"},
      {KindChat, kOriginProgram, "#%&'/:<=>?@[]^`{|}~\" ", "20_____________________"},
      {KindRegulator2Settings, kOriginTechnician, "!", "31!"},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeSupportMessage({c.kind, c.origin, c.data}), c.wire) << c.wire;
}

TEST(SupportMessageTest, RepliesDecodeOrFailAsTheTechnicianWroteThem) {
  const SupportMessage sent{KindChat, kOriginProgram, "x"};
  struct Case {
    const char* reply;
    std::optional<SupportMessage> decoded;
  };
  // An underscore in a reply comes back as a space. A reply with no data character, a non-digit in
  // either leading place, or data that is exactly nil fails, but nil followed by more text is
  // ordinary data.
  const Case cases[] = {
      {"21Hi_there", SupportMessage{KindChat, kOriginTechnician, "Hi there"}},
      {"01!", SupportMessage{KindTelemetry, kOriginTechnician, "!"}},
      {"11!", SupportMessage{KindRegulator1Settings, kOriginTechnician, "!"}},
      {"20echo", SupportMessage{KindChat, kOriginProgram, "echo"}},
      // A kind or origin digit outside its range keeps the one of the message just sent.
      {"71ab", SupportMessage{KindChat, kOriginTechnician, "ab"}},
      {"29ab", SupportMessage{KindChat, kOriginProgram, "ab"}},
      {"21", std::nullopt},
      {"", std::nullopt},
      {"2xab", std::nullopt},
      {"x1ab", std::nullopt},
      {"21nil", std::nullopt},
      {"21nil\r\n", SupportMessage{KindChat, kOriginTechnician, "nil\r\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeSupportReply(c.reply, sent), c.decoded) << c.reply;
}

TEST(SupportMessageTest, AWriteRequestCarriesTheWholeSettingsText) {
  const std::string text = Repeat("7$", 256);
  // The sent message is default-constructed. Both digits here are in range, so its kind and origin
  // are never consulted.
  const auto decoded = DecodeSupportReply("31" + text, {});
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Kind, KindRegulator2Settings);
  EXPECT_EQ(DecodeSettingsImage(decoded->Data), SettingsImage{[] {
              SettingsImage image;
              image.fill(7);
              return image;
            }()});
}

TEST(SupportMessageTest, TelemetryTextCarriesTheFieldsInTheirOrderAndForm) {
  TelemetryRecord record;
  record.Regulator1 = {.Voltage = 13.8f, .TachComp = 1.0f, .Connected = true, .Ignition = true};
  record.Regulator2.Model = RegulatorModel::ZENA;
  record.Regulator2.AlternatorCurrentValid = true;
  record.BatteryVoltage = 12.3456789f;
  record.BatteryCurrent = -42;
  // Flags are written -1 for true and 0 for false, and reals with three decimals and the chosen
  // decimal separator. Each field is followed by '$', 58 in all, and battery voltage 12.3456789
  // shows as 12.346.
  const std::string text = EncodeTelemetry(record, '.');
  EXPECT_EQ(text.rfind("13.800$1.000$-1$0$0$-1$0$0$0$0$0$0$", 0), 0u) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '$'), 58);
  EXPECT_NE(text.find("$12.346$0$-42$0$0$"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 13), "0$0$0$-1$0$2$") << text;
  // With ',' as separator the decimal mark is outside the kept characters and crosses the wire as
  // '_'.
  EXPECT_EQ(EncodeSupportMessage({KindTelemetry, kOriginProgram, EncodeTelemetry(record, ',')}).substr(0, 14),
            "0013_800$1_000");
}

TEST(SupportMessageTest, RealsAreRoundedToFiveSignificantDigitsBeforeTheirThreeDecimals) {
  // 1234.5678 keeps five significant digits, 1234.6, before padding to three decimals. 99999.4
  // becomes 99999, and -0.00012345 rounds to zero but keeps its sign.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0.000"},          {13.8f, "13.800"}, {1234.5678f, "1234.600"}, {99999.4f, "99999.000"},
      {-0.00012345f, "-0.000"}, {0.5f, "0.500"},   {12.3456f, "12.346"},     {-14.44f, "-14.440"},
  };
  for (const auto& [value, field] : cases) {
    TelemetryRecord record;
    record.Regulator1.Voltage = value;
    const std::string text = EncodeTelemetry(record, '.');
    EXPECT_EQ(text.substr(0, text.find('$')), field) << value;
  }
}

TEST(SupportMessageTest, TelemetryTextReadsBackIntoTheRecordWhateverTheSeparator) {
  TelemetryRecord record;
  record.Regulator1 = {.Model = RegulatorModel::VSX,
                       .Voltage = 14.2f,
                       .TachComp = 1.25f,
                       .Connected = true,
                       .RPMFault = true,
                       .MeasuredField = 37,
                       .ChargingStage = 4,
                       .EngineRPM = 1800,
                       .Side = 1,
                       .SOC = 88,
                       .Temperature = 31,
                       .AlternatorCurrent = 64,
                       .AlternatorTemperature = 77,
                       .AlternatorTemperatureValid = true};
  record.FRSActive = true;
  record.FRSValue = 3;
  record.BatteryVoltage = 13.1f;
  record.BatteryCurrent = -120;
  record.BMSValid = true;
  // Both separators must read back to an equal record, so DecodeTelemetry takes the decimal mark
  // in whatever form it has after the wire trip.
  for (const char separator : {'.', ','}) {
    const std::string wire =
        EncodeSupportMessage({KindTelemetry, kOriginProgram, EncodeTelemetry(record, separator)});
    const auto message = DecodeSupportReply(wire, {});
    ASSERT_TRUE(message);
    EXPECT_EQ(DecodeTelemetry(message->Data), record) << wire;
  }
}

TEST(SupportMessageTest, ATelemetryTextThatIsNotWholeDecodesToNothing) {
  const std::string good = EncodeTelemetry({}, '.');
  // The cases are one character short, the leading fields cut, one field too many, the fourth copy
  // spoilt just below, and empty text.
  std::vector<std::string> bad{good.substr(0, good.size() - 1), good.substr(6), good + "0$", good, ""};
  bad[3][0] = 'x';
  for (const std::string& text : bad) EXPECT_FALSE(DecodeTelemetry(text)) << text;
  std::string badFlag = good;
  badFlag[good.find("$0$") + 1] = '1';  // a flag is "-1" or "0", never "1"
  EXPECT_FALSE(DecodeTelemetry(badFlag)) << badFlag;
}

TEST(SupportMessageTest, SettingsImageTextRoundTripsAllBytes) {
  SettingsImage image{};
  // Each byte is written in decimal with a trailing '$'.
  EXPECT_EQ(EncodeSettingsImage(image), Repeat("0$", 256));
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(255 - i);
  EXPECT_EQ(EncodeSettingsImage(image).substr(0, 12), "255$254$253$");
  EXPECT_EQ(DecodeSettingsImage(EncodeSettingsImage(image)), image);
}

TEST(SupportMessageTest, SettingsImageTextDecodesOnlyWhenAll256NumbersAreThere) {
  struct Case {
    std::string text;
    std::optional<std::uint8_t> firstByte;
  };
  // A number past 255 wraps modulo 256, so 300 gives 44 and -1 gives 255, and text after the 256th
  // '$' is ignored. Fewer than 256 numbers, an empty field, a space inside a number, a non-number
  // or a number too long to read each fail.
  const Case cases[] = {
      {"300$" + Repeat("1$", 255), 44},
      {"-1$" + Repeat("1$", 255), 255},
      {Repeat("1$", 256) + "garbage after the last", 1},
      {Repeat("1$", 255), std::nullopt},
      {"12$$" + Repeat("1$", 255), std::nullopt},
      {"1 2$" + Repeat("1$", 255), std::nullopt},
      {"x$" + Repeat("1$", 255), std::nullopt},
      {"99999999999999999999999$" + Repeat("1$", 255), std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto image = DecodeSettingsImage(c.text);
    ASSERT_EQ(image.has_value(), c.firstByte.has_value()) << c.text;
    if (image) {
      EXPECT_EQ((*image)[0], *c.firstByte);
    }
  }
}

TEST(SupportMessageTest, ThePageIsCutToTheMessageAfterTheBodyLine) {
  struct Case {
    const char* page;
    std::optional<std::string> message;
  };
  // A leading line break after <body> is skipped while the message keeps a line break of its own,
  // and nil or an empty body gives an empty message. A line break found only after </body> also
  // gives an empty message. Tags match in lower case only, and a missing </body> fails.
  const Case cases[] = {
      {"<html><body>\n01!</body></html>", "01!"},
      {"<html><body>\r\n01!</body></html>", "01!"},
      {"<html><body>\n01!\r\n</body></html>", "01!\r\n"},
      {"<body>01!</body>", "01!"},
      {"<body>01!</body>\n</html>", ""},
      {"<html><body>\nnil</body></html>", ""},
      {"<html><body>\n</body></html>", ""},
      {"<html><BODY>\n01!</BODY></html>", std::nullopt},
      {"<html><body>\n01!", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(CutSupportPage(c.page), c.message) << c.page;
}

}  // namespace
}  // namespace korva
