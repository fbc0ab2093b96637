#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "relay/clock.h"
#include "relay/database.h"

namespace korva::relay {

struct StoredMessage {
  std::int64_t Id = 0;
  Millis Time = 0;
  std::uint8_t Origin = 0;
  std::uint8_t Kind = 0;
  std::string Data;  // as its writer meant it: "_" read back as a space
};

struct StoredConversation {
  std::int64_t Id = 0;
  std::string CookieHash;
  std::string Address;
  Millis Started = 0;
  Millis LastSeen = 0;
};

struct StoredTelemetry {
  Millis Time = 0;
  std::string Data;
};

// The relay's memory in DIR/relay.db: technicians, conversations, every message of both parties and
// each conversation's latest telemetry. Not thread-safe; its owner serialises the calls.
class Store {
 public:
  explicit Store(const std::filesystem::path& folder);

  // False when the name is taken.
  bool AddTechnician(std::string_view name, std::string_view passwordHash);
  std::optional<std::string> PasswordHash(std::string_view name);

  std::int64_t OpenConversation(std::string_view cookieHash, std::string_view address, Millis now);
  void Touch(std::int64_t conversation, Millis now);
  std::optional<StoredConversation> Conversation(std::int64_t id);
  std::vector<StoredConversation> ConversationsSeenSince(Millis time);

  // The boat's messages are delivered as they arrive; the technician's wait for the boat's next poll.
  std::int64_t AddMessage(std::int64_t conversation, Millis time, std::uint8_t origin, std::uint8_t kind,
                          std::string_view data);
  // The technician's oldest undelivered message, marked delivered.
  std::optional<StoredMessage> TakeUndelivered(std::int64_t conversation);
  std::int64_t UndeliveredCount(std::int64_t conversation);
  std::vector<StoredMessage> Messages(std::int64_t conversation, std::int64_t afterId);
  // The boat's latest message of that kind.
  std::optional<StoredMessage> LatestFromBoat(std::int64_t conversation, std::uint8_t kind);

  void SetTelemetry(std::int64_t conversation, Millis time, std::string_view data);
  std::optional<StoredTelemetry> Telemetry(std::int64_t conversation);

  Database& Db() { return db_; }

 private:
  static StoredMessage ReadMessage(const Statement& row);
  static StoredConversation ReadConversation(const Statement& row);

  Database db_;
  Statement addTechnician_;
  Statement passwordHash_;
  Statement openConversation_;
  Statement touch_;
  Statement conversation_;
  Statement conversationsSince_;
  Statement addMessage_;
  Statement oldestUndelivered_;
  Statement markDelivered_;
  Statement undeliveredCount_;
  Statement messages_;
  Statement latestFromBoat_;
  Statement setTelemetry_;
  Statement telemetry_;
};

}  // namespace korva::relay
