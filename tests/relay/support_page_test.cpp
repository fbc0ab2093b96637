/*
 * Drives the relay's support page end to end. A Boat polls the page over HTTP carrying one encoded
 * message, and the relay ties each boat to a conversation by a cookie it sets. The technician
 * client posts chat and commands to the conversation API and reads conversations back as JSON. The
 * RelayTest fixture supplies the relay, the technician, a fake clock moved forward in
 * milliseconds, NewestConversation, and Stop/Start for restarts. A boat must poll before
 * NewestConversation is read, because its first poll is what opens the conversation.
 */
#include <QJsonArray>

#include "tests/relay/relay_harness.h"

namespace korva::relay {
namespace {

using SupportPageTest = RelayTest;

// A telemetry message with no payload, sent whenever a test only wants to collect what the relay
// has waiting for the boat.
const SupportMessage kKeepAlive{KindTelemetry, kOriginProgram, ""};

// Flattens the conversation's messages array into "from: text" strings in array order, so a whole
// conversation compares against one vector; a conversation with no messages gives an empty vector.
std::vector<std::string> ChatTexts(const QJsonObject& conversation) {
  std::vector<std::string> texts;
  for (const auto& message : conversation["messages"].toArray())
    texts.push_back(message.toObject()["from"].toString().toStdString() + ": " +
                    message.toObject()["text"].toString().toStdString());
  return texts;
}

TEST_F(SupportPageTest, ThePageHasTheProgramsFormAndCarriesOneMessageAPollOldestFirst) {
  Boat boat(relay_->Port());
  const auto first = boat.Poll("00nil");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(first->body, "<html><body>\nnil</body></html>");
  EXPECT_TRUE(first->get_header_value("Content-Type").starts_with("text/html"));
  // The cookie is HttpOnly, and its value is what the Boat keeps and sends on every later poll.
  const auto cookie = first->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_EQ(boat.Cookie().size(), 64u) << "256 random bits";

  // The first poll opened this conversation, so it is the newest one.
  const std::string id = std::to_string(NewestConversation());
  const std::string base = "/api/conversations/" + id;
  ASSERT_EQ(technician_->Post(base + "/chat", {{"text", "Hello, can you hear me?"}})->status, 200);
  ASSERT_EQ(technician_->Post(base + "/request-telemetry", {})->status, 200);
  // Three waiting items are queued in this order and must come out one per poll, in the same
  // order.
  ASSERT_EQ(technician_->Post(base + "/read-settings", {{"regulator", "2"}})->status, 200);

  const auto page = boat.Poll("00nil");
  // The chat text comes back with its spaces and punctuation replaced by underscores.
  EXPECT_EQ(page->body, "<html><body>\n21Hello__can_you_hear_me_</body></html>");
  EXPECT_EQ(boat.Send(kKeepAlive), "01!");
  EXPECT_EQ(boat.Send(kKeepAlive), "31!");
  // Once the queue is empty the poll gets kKeptAlive, the idle reply given while the console is in
  // use.
  EXPECT_EQ(boat.Send(kKeepAlive), kKeptAlive);
  EXPECT_FALSE(boat.Opened()) << "the conversation went on all along";
}

TEST_F(SupportPageTest, AHeadRequestWithTheBoatsCookieLeavesTheWaitingMessageForItsNextPoll) {
  Boat boat(relay_->Port());
  boat.Send(kKeepAlive);
  const std::string chat = "/api/conversations/" + std::to_string(NewestConversation()) + "/chat";
  ASSERT_EQ(technician_->Post(chat, {{"text", "Still there?"}})->status, 200);
  httplib::Client client("127.0.0.1", relay_->Port());
  // A HEAD request with the boat's own cookie is refused with 405 and an Allow header naming only
  // GET. It must not take the waiting chat off the queue, which the next GET then delivers.
  const auto head = client.Head("/support.php?data=00nil", {{"Cookie", "korva_boat=" + boat.Cookie()}});
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 405);
  EXPECT_EQ(head->get_header_value("Allow"), "GET");
  EXPECT_EQ(boat.Send(kKeepAlive), "21Still_there_");
}

TEST_F(SupportPageTest, WhileATechnicianIsAtTheConsoleAnIdlePollIsKeptAlive) {
  Boat boat(relay_->Port());
  EXPECT_EQ(boat.Send(kKeepAlive), "nil") << "nobody has looked at the console yet";
  // Reading the newest conversation counts as the console looking, which switches idle polls from
  // nil to the keep-alive reply.
  const std::int64_t id = NewestConversation();
  EXPECT_EQ(boat.Send(kKeepAlive), "01alive");
  EXPECT_EQ(DecodeSupportReply(kKeptAlive, {})->Data, "alive") << "data that asks the program for nothing";
  // The keep-alive lasts while less than 10 000 ms have passed since the console last asked: at 9
  // 999 ms the poll still gets alive, and one more millisecond reaches 10 000, so the poll gets
  // nil.
  clock_.Advance(9'999);
  EXPECT_EQ(boat.Send(kKeepAlive), "01alive");
  clock_.Advance(1);
  EXPECT_EQ(boat.Send(kKeepAlive), "nil") << "the console has not asked for ten seconds";
  // Any read of the conversation by the console renews the window.
  technician_->Conversation(id);
  EXPECT_EQ(boat.Send(kKeepAlive), "01alive");
  EXPECT_TRUE(technician_->Conversation(id)["messages"].toArray().isEmpty()) << "keep-alives are not stored";
}

TEST_F(SupportPageTest, EachCookieHasItsOwnConversationAndNoBoatSeesAnothersMessages) {
  Boat alpha(relay_->Port());
  Boat bravo(relay_->Port());
  alpha.Send(kKeepAlive);
  const std::int64_t alphaId = NewestConversation();
  bravo.Send(kKeepAlive);
  const std::int64_t bravoId = NewestConversation();
  ASSERT_NE(alphaId, bravoId);
  // Live conversations are listed in the order they were opened.
  EXPECT_EQ(technician_->LiveConversations(), (std::vector{alphaId, bravoId}));

  technician_->Post("/api/conversations/" + std::to_string(alphaId) + "/chat", {{"text", "for alpha"}});
  // Bravo's chat is stored in bravo's conversation and is answered with the idle reply, never with
  // the chat waiting for alpha.
  EXPECT_EQ(bravo.Send(SupportMessage{KindChat, kOriginProgram, "bravo here"}), kKeptAlive);
  EXPECT_EQ(alpha.Send(kKeepAlive), "21for_alpha");
  EXPECT_FALSE(alpha.Opened());
  EXPECT_FALSE(bravo.Opened());

  EXPECT_EQ(ChatTexts(technician_->Conversation(alphaId)),
            (std::vector<std::string>{"technician: for alpha"}));
  EXPECT_EQ(ChatTexts(technician_->Conversation(bravoId)), (std::vector<std::string>{"boat: bravo here"}));

  Boat stranger(relay_->Port());
  // A cookie of the right length that the relay never issued.
  stranger.SetCookie(std::string(64, 'a'));
  stranger.Send(kKeepAlive);
  EXPECT_TRUE(stranger.Opened()) << "an unknown cookie opens a conversation of its own";
  EXPECT_EQ(technician_->LiveConversations().size(), 3u);
}

TEST_F(SupportPageTest, AConversationEndsAfterSixtySecondsOfSilenceAndTheOldCookieOpensANewOne) {
  Boat boat(relay_->Port());
  boat.Send(kKeepAlive);
  const std::int64_t first = NewestConversation();
  // Each poll restarts the minute. After 59 999 ms this poll still finds the conversation live,
  // the next 59 999 ms keep it, and the single millisecond after that brings the silence to 60 000
  // ms and ends it.
  clock_.Advance(59'999);
  boat.Send(kKeepAlive);
  EXPECT_FALSE(boat.Opened()) << "a poll just inside the minute keeps it";
  clock_.Advance(59'999);
  EXPECT_EQ(technician_->LiveConversations(), std::vector{first});
  clock_.Advance(1);
  EXPECT_TRUE(technician_->LiveConversations().empty());
  // An ended conversation stays readable but reports live as false, and chat posted to it is
  // refused with 409.
  EXPECT_FALSE(technician_->Conversation(first)["live"].toBool());
  EXPECT_EQ(
      technician_->Post("/api/conversations/" + std::to_string(first) + "/chat", {{"text", "late"}})->status,
      409);

  // The boat still sends the expired conversation's cookie, and the relay answers by opening a new
  // conversation under a new cookie.
  const std::string oldCookie = boat.Cookie();
  boat.Send(kKeepAlive);
  EXPECT_TRUE(boat.Opened());
  EXPECT_NE(boat.Cookie(), oldCookie);
  const std::int64_t second = NewestConversation();
  EXPECT_NE(second, first);
  EXPECT_EQ(technician_->LiveConversations(), std::vector{second});
}

TEST_F(SupportPageTest, MessagesAndTheirConversationSurviveARestart) {
  Boat boat(relay_->Port());
  boat.Send(SupportMessage{KindChat, kOriginProgram, "engine will not charge"});
  const std::int64_t id = NewestConversation();
  const std::string base = "/api/conversations/" + std::to_string(id);
  technician_->Post(base + "/chat", {{"text", "looking now"}});
  technician_->Post(base + "/chat", {{"text", "check the fuse"}});
  EXPECT_EQ(boat.Send(kKeepAlive), "21looking_now");

  // The 10 000 ms spent stopped stays under the minute of silence, so the conversation is still
  // live after the restart.
  Stop();
  clock_.Advance(10'000);
  Start();
  Boat again(relay_->Port());
  // A fresh Boat carries only the old cookie across the restart, so what follows comes from the
  // relay's stored state.
  again.SetCookie(boat.Cookie());
  EXPECT_EQ(again.Send(kKeepAlive), "21check_the_fuse") << "what was waiting is still waiting";
  EXPECT_FALSE(again.Opened());
  EXPECT_EQ(technician_->LiveConversations(), std::vector{id});
  EXPECT_EQ(ChatTexts(technician_->Conversation(id)),
            (std::vector<std::string>{"boat: engine will not charge", "technician: looking now",
                                      "technician: check the fuse"}));
}

TEST_F(SupportPageTest, TheConsoleFetchesOnlyTheMessagesAfterTheLastItHas) {
  Boat boat(relay_->Port());
  boat.Send(SupportMessage{KindChat, kOriginProgram, "one"});
  const std::int64_t id = NewestConversation();
  const auto messages = technician_->Conversation(id)["messages"].toArray();
  ASSERT_EQ(messages.size(), 1);
  boat.Send(SupportMessage{KindChat, kOriginProgram, "two"});
  // Asks only for messages whose id comes after the first message's id, so just the later chat
  // comes back.
  const auto later = technician_->Json("/api/conversations/" + std::to_string(id) +
                                       "?after=" + std::to_string(messages[0].toObject()["id"].toInteger()));
  EXPECT_EQ(ChatTexts(later), (std::vector<std::string>{"boat: two"}));
  // A non-numeric after is rejected with 400, and an unknown conversation id with 404.
  EXPECT_EQ(technician_->Get("/api/conversations/" + std::to_string(id) + "?after=x")->status, 400);
  EXPECT_EQ(technician_->Get("/api/conversations/999")->status, 404);
}

TEST_F(SupportPageTest, TheLatestTelemetryIsShownDecodedByFieldName) {
  Boat boat(relay_->Port());
  TelemetryRecord record;
  record.BatteryVoltage = 12.5f;
  record.BatteryVoltageValid = true;
  // Two telemetry messages, encoded with different separator arguments and sent 3 000 ms apart;
  // the console must show only the later one.
  boat.Send(SupportMessage{KindTelemetry, kOriginProgram, EncodeTelemetry(record, ',')});
  record.BatteryVoltage = 13.25f;
  clock_.Advance(3'000);
  boat.Send(SupportMessage{KindTelemetry, kOriginProgram, EncodeTelemetry(record, '.')});
  const auto telemetry = technician_->Conversation(NewestConversation())["telemetry"].toObject();
  // The telemetry time is the clock reading at the later send.
  EXPECT_EQ(telemetry["time"].toInteger(), clock_.AsClock()());
  std::map<std::string, std::string> fields;
  for (const auto& field : telemetry["fields"].toArray())
    fields[field.toObject()["name"].toString().toStdString()] =
        field.toObject()["value"].toString().toStdString();
  EXPECT_EQ(fields["BatteryVoltage"], "13.25 V");
  // Fields the record leaves invalid are shown as not connected rather than as a number.
  EXPECT_EQ(fields["Regulator1.Voltage"], "not connected");
  // The fields list holds 58 named entries, invalid ones included.
  EXPECT_EQ(fields.size(), 58u);
}

}  // namespace
}  // namespace korva::relay
