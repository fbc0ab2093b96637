#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/settings_fields.h"
#include "protocol/support_message.h"
#include "relay/clock.h"
#include "relay/settings_outcome.h"
#include "relay/store.h"

namespace korva::relay {

// A boat silent this long has left: its conversation ends, and its cookie opens a new one.
inline constexpr Millis kConversationTimeout = 60'000;

// The program ends a conversation after six polls without a word from the technician. While a
// technician is at the console (it asked for the conversations within this time), a poll with nothing
// waiting is answered with this keep-alive instead of "nil", so a boat waits for the technician to pick
// it up. Being no party's message, it is not stored.
inline constexpr Millis kTechnicianPresence = 10'000;
inline const SupportMessage kTechnicianKeepAlive{KindTelemetry, kOriginTechnician, "alive"};

struct PollAnswer {
  std::optional<SupportMessage> Reply;  // the technician's oldest undelivered message
  std::string NewCookie;                // set when the poll opened a conversation
  std::int64_t Conversation = 0;
};

struct ConversationSummary {
  std::int64_t Id = 0;
  std::string Address;
  Millis Started = 0;
  Millis LastSeen = 0;
};

struct RegulatorView {
  std::optional<StoredMessage> Settings;  // the boat's latest settings message
  SettingsState State = SettingsState::None;
};

struct ConversationView {
  ConversationSummary Summary;
  bool Live = false;
  std::vector<StoredMessage> Messages;
  std::optional<StoredTelemetry> Telemetry;
  std::array<RegulatorView, 2> Regulators;
};

enum class DeskError { None, UnknownConversation, Ended, NoSettings, BadField };

struct DeskResult {
  DeskError Error = DeskError::None;
  std::string Detail;  // the field that was refused
};

// The conversations between boats and technicians: who is live, what each side said, what waits for
// the boat. Every message is in the store before the poll that brought it is answered. Thread-safe.
class SupportDesk {
 public:
  SupportDesk(const std::filesystem::path& folder, Clock clock);

  bool IsLive(std::string_view cookie);
  // Records the boat's message and answers it; a missing, unknown or aged-out cookie opens a
  // conversation.
  PollAnswer Poll(std::string_view cookie, std::string_view address, const SupportMessage& message);

  // A technician's console asked for the conversations.
  void TechnicianPresent();
  std::vector<ConversationSummary> LiveConversations();
  // Messages after `afterMessageId` only, so a console that polls fetches each message once.
  std::optional<ConversationView> View(std::int64_t id, std::int64_t afterMessageId);

  DeskResult Chat(std::int64_t id, std::string_view text);
  DeskResult RequestTelemetry(std::int64_t id);
  DeskResult ReadSettings(std::int64_t id, int regulator);
  // The boat's latest settings of that regulator with the edits applied.
  DeskResult WriteSettings(std::int64_t id, int regulator, const std::vector<SettingsField>& edits);

  bool AddTechnician(std::string_view name, std::string_view passwordHash);
  std::optional<std::string> PasswordHash(std::string_view name);

 private:
  struct Live {
    ConversationSummary Summary;
    std::string CookieHash;
    std::int64_t Undelivered = 0;
    std::array<SettingsState, 2> Regulators{};
  };

  void Restore();
  Live* FindLive(std::int64_t id, Millis now);
  Live& Open(std::string& cookie, std::string_view address, Millis now);
  void Record(Live& live, const SupportMessage& message, Millis now);
  DeskResult Send(std::int64_t id, std::uint8_t kind, std::string_view data,
                  std::optional<std::pair<int, SettingsState>> state = std::nullopt);

  Clock clock_;
  std::mutex mutex_;
  Store store_;
  std::unordered_map<std::int64_t, Live> live_;
  std::unordered_map<std::string, std::int64_t> byCookie_;
  std::optional<Millis> technicianSeen_;
};

}  // namespace korva::relay
