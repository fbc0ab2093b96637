/*
 * Drives a SupportConversation against a simulated Linkora and a scripted support server, and
 * checks what each server poll sends and what the chat shows. Each fixture builds a Runtime on a
 * named simulator scenario and polls the device once so that session telemetry exists. It records
 * every ChatLineAdded line and Ended reason, then starts the conversation. Poll queues the
 * technician's reply and fires one remote-support tick, and Sent decodes the message the program
 * put into the latest request. The SupportConversationState object can outlive one conversation,
 * carrying unsent chat and owed answers into the next.
 */
#include "support/support_conversation.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "protocol/support_message.h"
#include "runtime/runtime.h"
#include "sim/simulated_linkora.h"
#include "tests/testkit/network_clock.h"
#include "tests/testkit/recording_notifier.h"
#include "tests/testkit/support_server.h"

namespace korva {
namespace {

// The boat owner's answer to every settings write, and what each question showed.
class ScriptedConsent final : public SettingsWriteConsent {
 public:
  // Keeps each question with its regulator number and change list, then answers with `allow`, so a
  // test can both script the owner's decision and check what the owner was shown.
  bool AllowSettingsWrite(int regulator, const std::vector<SettingsChange>& changes) override {
    questions.push_back({regulator, changes});
    return allow;
  }

  bool allow = true;
  std::vector<std::pair<int, std::vector<SettingsChange>>> questions;
};

// A conversation on the simulated Linkora and a scripted technician on a loopback HTTP server.
class SupportConversationTest : public testing::Test {
 protected:
  // The scenario string picks the simulator's setup. Subclasses pass "twin" or "legacy-ktr" to get
  // a running engine or the legacy link.
  explicit SupportConversationTest(const char* scenario = "moored")
      : run{clock, std::string(scenario), notifier} {
    // Done before Start so that Session.Telemetry() already holds values, which the telemetry
    // tests compare against the decoded message.
    run.Cycle.LocalDataAcquisitionTimerTimer();  // finds the Linkora and polls it once
    // Both signals are connected before Start, so lines or ends emitted from Start onward are
    // recorded too.
    QObject::connect(&conversation, &SupportConversation::ChatLineAdded,
                     [this](const QString& line) { chat.push_back(line.toStdString()); });
    QObject::connect(&conversation, &SupportConversation::Ended,
                     [this](SupportEndReason reason) { ended.push_back(reason); });
    conversation.Start();
  }

  // A reference dynamic_cast throws std::bad_cast if the backend is not the simulator, so the test
  // fails instead of driving some other backend.
  sim::SimulatedLinkora& Linkora() { return dynamic_cast<sim::SimulatedLinkora&>(*run.Backend); }
  // The message the program sent with the latest server poll.
  SupportMessage Sent() const {
    // Needs at least one recorded request. "20Hello_world" decodes as Kind 2, Origin 0, Data
    // "Hello_world".
    const std::string& wire = server.requests.back().Message;
    return {static_cast<std::uint8_t>(wire[0] - '0'), static_cast<std::uint8_t>(wire[1] - '0'),
            wire.substr(2)};
  }
  // One server poll whose page carries `reply` from the technician.
  void Poll(const std::string& reply) {
    // The reply is queued before the tick so that it answers the request this tick sends.
    server.Say(reply);
    conversation.RemoteSupportTimerTimer();
  }
  static std::string SettingsText(const SettingsImage& image) { return EncodeSettingsImage(image); }

  // Members are built in declaration order: the server must exist before `exchange` reads its Url,
  // and `conversation` comes after everything it refers to.
  testkit::ScriptedSupportServer server;
  testkit::NetworkClock clock;
  testkit::RecordingNotifier notifier;
  Runtime run;
  SupportExchange exchange{clock, QString::fromStdString(server.Url())};
  SupportConversationState state;
  ScriptedConsent consent;
  SupportConversation conversation{run.Cycle, run.Session, exchange, state, consent};
  std::vector<std::string> chat;
  std::vector<SupportEndReason> ended;
};

// A technician reply of "01keep-alive" neither adds a chat line nor counts as a miss, and the poll
// carries the current telemetry from the program.
TEST_F(SupportConversationTest, AnOrdinaryPollSendsTheTelemetryText) {
  Poll("01keep-alive");
  const SupportMessage sent = Sent();
  EXPECT_EQ(sent.Kind, KindTelemetry);
  EXPECT_EQ(sent.Origin, kOriginProgram);
  EXPECT_EQ(DecodeTelemetry(sent.Data), run.Session.Telemetry());
  EXPECT_TRUE(chat.empty());
  EXPECT_EQ(conversation.MissCount(), 0);
}

// A space goes out as an underscore ("Hello world" becomes "20Hello_world") and "21Hi_there" shows
// as "Hi there". An empty send drops the queued line, so the next poll carries telemetry, while
// the "01!" reply only adds a request line.
TEST_F(SupportConversationTest, ChatGoesBothWaysAndAnEmptySendWithdrawsAnUnsentLine) {
  conversation.SendChatLine("Hello world");
  Poll("21Hi_there");
  EXPECT_EQ(server.requests.back().Message, "20Hello_world");
  conversation.SendChatLine("typed by mistake");
  conversation.SendChatLine("");
  Poll("01!");
  EXPECT_EQ(Sent().Kind, KindTelemetry);
  EXPECT_EQ(chat, (std::vector<std::string>{"Client says: Hello world", "Support says: Hi there",
                                            "Support requests: provide telemetry"}));
}

// A pending chat line takes the next poll. The settings answer waits for the poll after that, and
// the chat reports it as sent.
TEST_F(SupportConversationTest, ARequestedReadIsAnsweredWithTheNextPollAfterAPendingChatLine) {
  Poll("11!");
  EXPECT_EQ(chat.back(), "Support requests: provide remote regulator #1 settings");
  conversation.SendChatLine("one moment");
  Poll("01alive");
  EXPECT_EQ(server.requests.back().Message, "20one_moment");
  Poll("01alive");
  const SupportMessage answer = Sent();
  EXPECT_EQ(answer.Kind, KindRegulator1Settings);
  EXPECT_EQ(DecodeSettingsImage(answer.Data), Linkora().RegulatorSettings(0));
  EXPECT_EQ(chat.back(), "Client responds: regulator #1 settings sent");
}

// Linkora regulator index 1 is regulator #2 and travels as kind 3. Consent is asked with regulator
// 2, the write is already applied when that poll returns, and the answer goes out on the next
// poll.
TEST_F(SupportConversationTest, AWriteTheOwnerAllowsReachesTheRegulatorAndIsAnsweredWithItsSettings) {
  SettingsImage wanted = Linkora().RegulatorSettings(1);
  RegulatorSettings settings;
  UnpackSettingsImage(wanted, settings);
  const std::string oldBulk = SettingsFields(settings)[0].Value;
  // ASSERT, because the image built below is meaningless if the field name is rejected.
  ASSERT_TRUE(SetSettingsField(settings, "Profiles[1].BulkVoltage", "14.70"));
  PackSettingsImage(settings, wanted);

  Poll("31" + SettingsText(wanted));
  ASSERT_EQ(consent.questions.size(), 1u);
  EXPECT_EQ(consent.questions[0].first, 2);
  const auto& changes = consent.questions[0].second;
  EXPECT_NE(std::find_if(changes.begin(), changes.end(),
                         [](const SettingsChange& c) {
                           return c.Name == "Profiles[1].BulkVoltage" && c.After == "14.70";
                         }),
            changes.end());
  EXPECT_EQ(Linkora().RegulatorSettings(1), wanted);
  Poll("01alive");
  EXPECT_EQ(Sent().Kind, KindRegulator2Settings);
  EXPECT_EQ(DecodeSettingsImage(Sent().Data), wanted);
  EXPECT_EQ(chat, (std::vector<std::string>{"Support requests: update remote regulator #2 settings",
                                            "Client responds: regulator #2 settings updated"}));
}

TEST_F(SupportConversationTest, AWriteTheOwnerRefusesChangesNothingAndTheTechnicianIsTold) {
  const SettingsImage before = Linkora().RegulatorSettings(0);
  SettingsImage wanted = before;
  // Raising one byte is enough to make the wanted image differ from the current one.
  wanted[40] = static_cast<std::uint8_t>(wanted[40] + 1);
  consent.allow = false;
  Poll("11" + SettingsText(wanted));
  EXPECT_EQ(Linkora().RegulatorSettings(0), before);
  Poll("01alive");
  // A refusal goes back as a program chat message rather than as a settings image.
  EXPECT_EQ(server.requests.back().Message,
            EncodeSupportMessage(
                {KindChat, kOriginProgram, "regulator #1 settings update declined by the boat owner"}));
  EXPECT_EQ(chat.back(), "Client responds: regulator #1 settings update declined by the boat owner");
}

TEST_F(SupportConversationTest, AWriteTextThatIsNotWholeIsShownButNeitherAskedNorAnswered) {
  std::string text = SettingsText(Linkora().RegulatorSettings(0));
  // Cutting the last two characters leaves a text that is not a whole image. It is still shown as
  // a request, but it is neither put to the owner nor answered.
  text.resize(text.size() - 2);  // 255 numbers
  Poll("11" + text);
  Poll("01alive");
  EXPECT_TRUE(consent.questions.empty());
  EXPECT_EQ(Sent().Kind, KindTelemetry);
  EXPECT_EQ(chat, (std::vector<std::string>{"Support requests: update remote regulator #1 settings"}));
}

TEST_F(SupportConversationTest, ASettingsReadThatFailsIsToldAsSuch) {
  // The fault is on only while the "31!" poll runs, so the read fails during that poll, and the
  // report goes out on the next one.
  Linkora().SetAnswerFault(sim::AnswerFault::PagesWithheld);
  Poll("31!");
  Linkora().SetAnswerFault(sim::AnswerFault::None);
  Poll("01alive");
  EXPECT_EQ(server.requests.back().Message,
            EncodeSupportMessage({KindChat, kOriginProgram, "regulator #2 settings could not be read"}));
  EXPECT_EQ(chat.back(), "Client responds: regulator #2 settings could not be read");
}

TEST_F(SupportConversationTest, TheSixthPollInARowWithoutTheTechnicianEndsTheConversation) {
  // Trace of the miss count: three "nil" replies make 3, "01alive" resets it to 0, two "nil" make
  // 2, "00own_message" (the program's own origin) makes 3, "99" makes 4 and "nil" makes 5.
  for (const char* reply : {"nil", "nil", "nil", "01alive", "nil", "nil", "00own_message", "99", "nil"}) {
    Poll(reply);
    EXPECT_TRUE(ended.empty()) << reply;
  }
  EXPECT_EQ(conversation.MissCount(), 5);
  // The sixth miss ends the conversation, and both timers stop with it.
  Poll("nil");
  EXPECT_EQ(ended, std::vector<SupportEndReason>{SupportEndReason::TechSupportUnavailable});
  EXPECT_FALSE(conversation.RemoteSupportTimer.isActive());
  EXPECT_FALSE(conversation.DataAcquisitionTimer.isActive());
}

TEST_F(SupportConversationTest, AnUnreachableServerEndsItAndTheUnsentLineWaitsForTheNextConversation) {
  conversation.SendChatLine("are you there");
  server.behaviour = testkit::ScriptedSupportServer::Behaviour::ServerError;
  // A server error ends the conversation at once. The unsent line stays in the shared state, and
  // the miss count is untouched.
  conversation.RemoteSupportTimerTimer();
  EXPECT_EQ(ended, std::vector<SupportEndReason>{SupportEndReason::SupportServerUnreachable});
  EXPECT_EQ(state.PendingChatMessage, "are you there");
  EXPECT_EQ(conversation.MissCount(), 0);
}

TEST_F(SupportConversationTest, DevicePollsPublishSamplesUntilTheUsbLinkIsLost) {
  QSignalSpy samples(&run.Cycle, &AcquisitionCycle::SampleReady);
  // One device tick publishes one sample through the cycle's SampleReady and leaves the
  // acquisition timer running.
  conversation.DataAcquisitionTimerTimer();
  EXPECT_EQ(samples.size(), 1);
  EXPECT_TRUE(conversation.DataAcquisitionTimer.isActive());
  Linkora().Unplug();
  // After the unplug, the first tick only loses the link, and the second one ends the conversation
  // with NoLinkoraConnected.
  conversation.DataAcquisitionTimerTimer();  // the poll loses the link
  EXPECT_TRUE(ended.empty());
  conversation.DataAcquisitionTimerTimer();
  EXPECT_EQ(ended, std::vector<SupportEndReason>{SupportEndReason::NoLinkoraConnected});
}

TEST_F(SupportConversationTest, AServerPollThatFallsDueDuringAnOutstandingRequestIsSkipped) {
  server.behaviour = testkit::ScriptedSupportServer::Behaviour::NeverAnswer;
  bool nestedPollRan = false;
  // The handler reacts only to RequestRunning(true), and only once, so it fires a second tick
  // while the first request is still outstanding. A single recorded request shows that this nested
  // tick sent nothing.
  QObject::connect(&exchange, &SupportExchange::RequestRunning, [&](bool running) {
    if (!running || nestedPollRan) return;
    nestedPollRan = true;
    conversation.RemoteSupportTimerTimer();
  });
  conversation.RemoteSupportTimerTimer();
  EXPECT_TRUE(nestedPollRan);
  EXPECT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(ended, std::vector<SupportEndReason>{SupportEndReason::SupportServerUnreachable});
}

class SupportWithEnginesRunningTest : public SupportConversationTest {
 protected:
  SupportWithEnginesRunningTest() : SupportConversationTest("twin") {}
};

// With the ignition on, the write is refused before the owner is asked. Even an all-default image
// reaches neither the consent nor the regulator.
TEST_F(SupportWithEnginesRunningTest, AWriteIsRefusedWithoutAskingWhileTheIgnitionIsOn) {
  ASSERT_TRUE(run.Session.Telemetry().Regulator1.Ignition);
  const SettingsImage before = Linkora().RegulatorSettings(0);
  Poll("11" + SettingsText(SettingsImage{}));
  Poll("01alive");
  EXPECT_TRUE(consent.questions.empty());
  EXPECT_EQ(Linkora().RegulatorSettings(0), before);
  EXPECT_EQ(server.requests.back().Message,
            EncodeSupportMessage(
                {KindChat, kOriginProgram, "regulator #1 settings update refused while its ignition is on"}));
}

}  // namespace
}  // namespace korva

namespace korva {
namespace {

TEST_F(SupportConversationTest, AnAnswerOwedWhenTheServerWentAwayGoesOutInTheNextConversation) {
  Poll("11!");
  server.behaviour = testkit::ScriptedSupportServer::Behaviour::ServerError;
  conversation.RemoteSupportTimerTimer();
  ASSERT_EQ(ended, std::vector<SupportEndReason>{SupportEndReason::SupportServerUnreachable});
  server.behaviour = testkit::ScriptedSupportServer::Behaviour::Answer;

  // A new conversation on the same state, exchange and consent sends the owed regulator #1 answer
  // on its first poll and empties OwedAnswers.
  SupportConversation next{run.Cycle, run.Session, exchange, state, consent};
  next.Start();
  server.Say("01alive");
  next.RemoteSupportTimerTimer();
  EXPECT_EQ(Sent().Kind, KindRegulator1Settings);
  EXPECT_EQ(DecodeSettingsImage(Sent().Data), Linkora().RegulatorSettings(0));
  EXPECT_TRUE(state.OwedAnswers.empty());
}

class SupportOverTheLegacyLinkoraTest : public SupportConversationTest {
 protected:
  SupportOverTheLegacyLinkoraTest() : SupportConversationTest("legacy-ktr") {}
};

// The legacy Linkora reaches regulator #1 only.
TEST_F(SupportOverTheLegacyLinkoraTest, RegulatorOneIsSentAndRegulatorTwoCannotBeRead) {
  ASSERT_EQ(run.Session.Link(), LinkKind::LegacyUsb);
  Poll("11!");
  // The "31!" poll carries the answer owed for "11!". The regulator #2 failure follows one poll
  // later.
  Poll("31!");
  EXPECT_EQ(Sent().Kind, KindRegulator1Settings);
  EXPECT_EQ(DecodeSettingsImage(Sent().Data), Linkora().RegulatorSettings(0));
  Poll("01alive");
  EXPECT_EQ(server.requests.back().Message,
            EncodeSupportMessage({KindChat, kOriginProgram, "regulator #2 settings could not be read"}));
}

}  // namespace
}  // namespace korva
