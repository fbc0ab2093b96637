/*
 * Drives the program's support conversation against a real relay on loopback, playing the
 * technician through the relay's HTTP API and checking what reaches each side. The fixture builds
 * a SupportExchange aimed at the relay's support.php and a SupportConversation over the runtime's
 * cycle and session, and it records every chat line and end reason the conversation signals. Each
 * Poll is one remote-support timer tick. The tests put polls between technician actions because a
 * request arrives, and its answer leaves, only on a tick. OwnerAtTheBoat stands for the owner's
 * consent.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <memory>

#include "protocol/settings_fields.h"
#include "runtime/runtime.h"
#include "sim/simulated_linkora.h"
#include "support/support_conversation.h"
#include "tests/relay/relay_harness.h"
#include "tests/testkit/network_clock.h"
#include "tests/testkit/recording_notifier.h"

namespace korva {
namespace {

// The owner's answer to each settings write.
class OwnerAtTheBoat final : public SettingsWriteConsent {
 public:
  // The regulator number is ignored. The changes are kept even when the write is refused, so a
  // test can check what the owner was asked either way.
  bool AllowSettingsWrite(int, const std::vector<SettingsChange>& changes) override {
    seen.insert(seen.end(), changes.begin(), changes.end());
    return allow;
  }
  bool allow = true;
  std::vector<SettingsChange> seen;
};

// The program's conversation on the simulated Linkora with engines stopped, through the real relay on
// loopback, and a technician signed in at the relay's console.
class ProgramAndRelayTest : public relay::RelayTest {
 protected:
  void SetUp() override {
    RelayTest::SetUp();
    // Built here rather than as plain members because the relay's origin is known only once
    // RelayTest::SetUp has run; the exchange comes first because the conversation is given it.
    exchange_ = std::make_unique<SupportExchange>(
        clock_, QString::fromStdString(relay_->Origin() + "/support.php?data="));
    conversation_ =
        std::make_unique<SupportConversation>(run_.Cycle, run_.Session, *exchange_, state_, owner_);
    // Connected before Start, so that no line or end signalled by Start or by the first Poll is
    // missed.
    QObject::connect(conversation_.get(), &SupportConversation::ChatLineAdded,
                     [this](const QString& line) { chat_.push_back(line.toStdString()); });
    QObject::connect(conversation_.get(), &SupportConversation::Ended,
                     [this](SupportEndReason reason) { ended_.push_back(reason); });
    run_.Cycle.LocalDataAcquisitionTimerTimer();
    conversation_->Start();
    // The first tick reaches the relay, and only after it is boat_ read, so every Act addresses
    // this conversation.
    Poll();
    boat_ = NewestConversation();
  }

  void Poll() { conversation_->RemoteSupportTimerTimer(); }
  // Returns the HTTP status, or 0 when no answer came, so ASSERT_EQ(..., 200) also fails when the
  // relay is down.
  int Act(const std::string& action, const httplib::Params& fields) {
    const auto result =
        technician_->Post("/api/conversations/" + std::to_string(boat_) + "/" + action, fields);
    return result ? result->status : 0;
  }
  QJsonObject Boat() { return technician_->Conversation(boat_); }
  // Regulators are numbered from 1, as in the form fields, while the JSON array starts at 0:
  // Regulator(1) is element 0.
  QJsonObject Regulator(int regulator) { return Boat()["regulators"].toArray()[regulator - 1].toObject(); }
  // Returns "absent" rather than an empty string, so that a missing field never matches an empty
  // value.
  static QString Field(const QJsonObject& holder, const QString& name) {
    for (const auto& field : holder["fields"].toArray())
      if (field.toObject()["name"].toString() == name) return field.toObject()["value"].toString();
    return "absent";
  }
  // dynamic_cast to a reference throws std::bad_cast if the backend is of another type, instead of
  // giving null.
  sim::SimulatedLinkora& Linkora() { return dynamic_cast<sim::SimulatedLinkora&>(*run_.Backend); }

  testkit::NetworkClock clock_;
  testkit::RecordingNotifier notifier_;
  // Declared after the clock and notifier it is built from, since members are constructed in
  // declaration order.
  Runtime run_{clock_, std::string("moored"), notifier_};
  OwnerAtTheBoat owner_;
  SupportConversationState state_;
  std::unique_ptr<SupportExchange> exchange_;
  std::unique_ptr<SupportConversation> conversation_;
  std::int64_t boat_ = 0;
  std::vector<std::string> chat_;
  std::vector<SupportEndReason> ended_;
};

TEST_F(ProgramAndRelayTest, ChatGoesBothWaysAndTheTechnicianSeesTheTelemetry) {
  ASSERT_EQ(Act("chat", {{"text", "Hi there, how can I help?"}}), 200);
  Poll();
  conversation_->SendChatLine("Hello world");
  Poll();
  ASSERT_EQ(Act("request-telemetry", {}), 200);
  Poll();
  EXPECT_EQ(chat_,
            (std::vector<std::string>{"Support says: Hi there  how can I help ", "Client says: Hello world",
                                      "Support requests: provide telemetry"}));
  const QJsonObject boat = Boat();
  bool heard = false;
  // Any message from the boat marked as chat with the exact text counts; where it falls among the
  // messages is not checked.
  for (const auto& message : boat["messages"].toArray()) {
    const QJsonObject m = message.toObject();
    heard = heard || (m["from"] == "boat" && m["chat"].toBool() && m["text"] == "Hello world");
  }
  EXPECT_TRUE(heard);
  EXPECT_FALSE(boat["telemetry"].isNull());
  EXPECT_TRUE(ended_.empty());
}

TEST_F(ProgramAndRelayTest, TheTechnicianReadsAndWritesARegulatorWithTheOwnersConsent) {
  ASSERT_EQ(Act("read-settings", {{"regulator", "1"}}), 200);
  Poll();  // the request arrives and the regulator is read
  Poll();  // the settings go out
  ASSERT_EQ(Regulator(1)["state"], "received");
  RegulatorSettings held;
  // Element 0 of the simulated Linkora's settings is regulator 1. The expected text comes from
  // what the Linkora holds, formatted through SettingsFields, so no fixed number is needed.
  UnpackSettingsImage(Linkora().RegulatorSettings(0), held);
  EXPECT_EQ(Field(Regulator(1), "Profiles[5].BulkVoltage").toStdString(), [&] {
    for (const SettingsField& f : SettingsFields(held))
      if (f.Name == "Profiles[5].BulkVoltage") return f.Value;
    return std::string();
  }());

  ASSERT_EQ(Act("send-settings", {{"regulator", "1"}, {"field.Profiles[5].BulkVoltage", "14.10"}}), 200);
  Poll();  // the new settings arrive, the owner allows them and they are written
  Poll();  // the answer goes out
  EXPECT_EQ(Regulator(1)["state"], "updated");
  UnpackSettingsImage(Linkora().RegulatorSettings(0), held);
  EXPECT_FLOAT_EQ(held.Profiles[5].BulkVoltage, 14.10f);
  EXPECT_NE(std::find_if(owner_.seen.begin(), owner_.seen.end(),
                         [](const SettingsChange& c) {
                           return c.Name == "Profiles[5].BulkVoltage" && c.After == "14.10";
                         }),
            owner_.seen.end());

  // Refused this time: the relay still answers 200 and the state becomes declined, while the
  // voltage stays at the 14.10 written before.
  owner_.allow = false;
  ASSERT_EQ(Act("send-settings", {{"regulator", "1"}, {"field.Profiles[5].BulkVoltage", "14.30"}}), 200);
  Poll();
  Poll();
  EXPECT_EQ(Regulator(1)["state"], "declined");
  UnpackSettingsImage(Linkora().RegulatorSettings(0), held);
  EXPECT_FLOAT_EQ(held.Profiles[5].BulkVoltage, 14.10f);
  EXPECT_TRUE(ended_.empty());
}

TEST_F(ProgramAndRelayTest, ARelayThatHasGoneEndsTheConversation) {
  // The relay is gone before the first test Poll, and that single tick ends the conversation with
  // exactly one reason.
  Stop();
  Poll();
  EXPECT_EQ(ended_, std::vector<SupportEndReason>{SupportEndReason::SupportServerUnreachable});
}

}  // namespace
}  // namespace korva
