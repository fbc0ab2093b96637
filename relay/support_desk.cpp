/*
 * Tracks boat conversations both in memory and in the Store. A poll hashes the boat's cookie,
 * finds or opens the live conversation through byCookie_ and live_, records the boat's message and
 * hands back at most one queued technician message. Console calls queue messages through Send and
 * raise the conversation's Undelivered count, which later polls drain one at a time. Each public
 * method other than the constructor takes mutex_ before touching the maps or the store. Expired
 * conversations are dropped lazily by FindLive rather than by a timer.
 */
#include "relay/support_desk.h"

#include <sodium.h>

#include <algorithm>

namespace korva::relay {
namespace {

constexpr std::size_t kCookieBytes = 32;

std::string Hex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex writes a NUL-terminated string, so the buffer needs one byte beyond the two hex
  // digits per byte. pop_back then drops that terminator: 32 bytes give 64 characters.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

std::string NewCookie() {
  unsigned char bytes[kCookieBytes];
  // The boat receives these 32 random bytes as 64 hex characters; the relay keeps only their hash.
  randombytes_buf(bytes, sizeof bytes);
  return Hex(bytes, sizeof bytes);
}

// Only a hash of each cookie is kept, so a copy of the database does not let anyone speak for a boat.
std::string CookieHash(std::string_view cookie) {
  unsigned char hash[crypto_generichash_BYTES];
  // No key is passed, so the same cookie always gives the same hex string and can index both
  // byCookie_ and the store.
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(cookie.data()), cookie.size(),
                     nullptr, 0);
  return Hex(hash, sizeof hash);
}

// Regulator 1 maps to its own kind; any other number, not only 2, maps to regulator 2's kind.
std::uint8_t SettingsKind(int regulator) {
  return regulator == 1 ? KindRegulator1Settings : KindRegulator2Settings;
}

// The inverse of SettingsKind for the two settings kinds. Every other kind gives nullopt, which
// Record uses to tell settings replies from other messages.
std::optional<int> SettingsRegulator(std::uint8_t kind) {
  if (kind == KindRegulator1Settings) return 1;
  if (kind == KindRegulator2Settings) return 2;
  return std::nullopt;
}

}  // namespace

SupportDesk::SupportDesk(const std::filesystem::path& folder, Clock clock)
    : clock_(std::move(clock)), store_(folder) {
  // sodium_init has to succeed before NewCookie or CookieHash can run, which is why it precedes
  // Restore.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  Restore();
}

// A relay restarted within a minute of a boat's last poll keeps its conversation going.
void SupportDesk::Restore() {
  // Only conversations seen within kConversationTimeout of now are rebuilt, and their regulator
  // states keep Live's initial values. The undelivered count comes from the store, so technician
  // messages queued before the restart still reach the boat.
  for (StoredConversation& stored : store_.ConversationsSeenSince(clock_() - kConversationTimeout)) {
    Live live{.Summary = {stored.Id, std::move(stored.Address), stored.Started, stored.LastSeen},
              .CookieHash = std::move(stored.CookieHash),
              .Undelivered = store_.UndeliveredCount(stored.Id)};
    byCookie_[live.CookieHash] = stored.Id;
    live_.emplace(stored.Id, std::move(live));
  }
}

// Callers hold mutex_. The entry is returned only while now - LastSeen is under
// kConversationTimeout; otherwise it is erased from both maps. For example, LastSeen 10,000 and
// now 70,000 differ by exactly 60,000, which ends the conversation.
SupportDesk::Live* SupportDesk::FindLive(std::int64_t id, Millis now) {
  const auto found = live_.find(id);
  if (found == live_.end()) return nullptr;
  if (now - found->second.Summary.LastSeen < kConversationTimeout) return &found->second;
  byCookie_.erase(found->second.CookieHash);
  live_.erase(found);
  return nullptr;
}

bool SupportDesk::IsLive(std::string_view cookie) {
  // Hashing touches no shared state, so it runs before the lock. A cookie whose conversation has
  // aged out counts as not live and is evicted as a side effect.
  const std::string hash = CookieHash(cookie);
  const std::lock_guard lock(mutex_);
  const auto found = byCookie_.find(hash);
  return found != byCookie_.end() && FindLive(found->second, clock_()) != nullptr;
}

SupportDesk::Live& SupportDesk::Open(std::string& cookie, std::string_view address, Millis now) {
  // The fresh cookie goes back to the caller through `cookie`. The Id starts at 0 and is replaced
  // by the store's Id before either map is indexed.
  cookie = NewCookie();
  Live live{.Summary = {0, std::string(address), now, now}, .CookieHash = CookieHash(cookie)};
  live.Summary.Id = store_.OpenConversation(live.CookieHash, address, now);
  byCookie_[live.CookieHash] = live.Summary.Id;
  return live_.emplace(live.Summary.Id, std::move(live)).first->second;
}

void SupportDesk::Record(Live& live, const SupportMessage& message, Millis now) {
  // Empty data records nothing. Telemetry replaces the stored telemetry instead of joining the
  // message log. A boat settings message moves its regulator to Updated if a write was pending,
  // otherwise to Received. Any other message may carry a settings notice that sets the state
  // directly.
  if (message.Data.empty()) return;
  const std::int64_t id = live.Summary.Id;
  if (message.Kind == KindTelemetry) return store_.SetTelemetry(id, now, message.Data);
  store_.AddMessage(id, now, kOriginProgram, message.Kind, message.Data);
  if (const auto regulator = SettingsRegulator(message.Kind)) {
    SettingsState& state = live.Regulators[*regulator - 1];
    state = state == SettingsState::Writing ? SettingsState::Updated : SettingsState::Received;
  } else if (const auto notice = ReadSettingsNotice(message.Data)) {
    live.Regulators[notice->Regulator - 1] = notice->State;
  }
}

PollAnswer SupportDesk::Poll(std::string_view cookie, std::string_view address,
                             const SupportMessage& message) {
  const std::string hash = CookieHash(cookie);
  const std::lock_guard lock(mutex_);
  const Millis now = clock_();
  PollAnswer answer;
  // The touch, any new conversation, the boat's message and the taking of a queued reply are all
  // committed together before the answer is returned.
  Transaction transaction(store_.Db());
  const auto known = byCookie_.find(hash);
  // A known hash whose conversation has expired falls through to Open, so the boat gets a new
  // cookie and a new conversation.
  Live* live = known == byCookie_.end() ? nullptr : FindLive(known->second, now);
  if (live) {
    store_.Touch(live->Summary.Id, now);
    live->Summary.LastSeen = now;
  } else {
    live = &Open(answer.NewCookie, address, now);
  }
  Record(*live, message, now);
  // Delivers one queued message per poll, and the count drops by one each time.
  if (live->Undelivered > 0) {
    if (auto stored = store_.TakeUndelivered(live->Summary.Id))
      answer.Reply = SupportMessage{stored->Kind, kOriginTechnician, std::move(stored->Data)};
    --live->Undelivered;
  }
  // The keep-alive goes only when nothing else is sent and a console asked within
  // kTechnicianPresence. For example, seen at 5,000 and polled at 14,999 qualifies; polled at
  // 15,000 does not.
  if (!answer.Reply && technicianSeen_ && now - *technicianSeen_ < kTechnicianPresence)
    answer.Reply = kTechnicianKeepAlive;
  transaction.Commit();
  answer.Conversation = live->Summary.Id;
  return answer;
}

void SupportDesk::TechnicianPresent() {
  const std::lock_guard lock(mutex_);
  technicianSeen_ = clock_();
}

std::vector<ConversationSummary> SupportDesk::LiveConversations() {
  const std::lock_guard lock(mutex_);
  const Millis now = clock_();
  std::vector<std::int64_t> ids;
  // Ids are copied first because FindLive may erase expired entries, which would break an
  // iteration over live_.
  for (const auto& [id, live] : live_) ids.push_back(id);
  std::vector<ConversationSummary> summaries;
  for (const std::int64_t id : ids)
    if (const Live* live = FindLive(id, now)) summaries.push_back(live->Summary);
  // unordered_map order is arbitrary, so the list is sorted by Id for a stable display.
  std::ranges::sort(summaries, {}, &ConversationSummary::Id);
  return summaries;
}

std::optional<ConversationView> SupportDesk::View(std::int64_t id, std::int64_t afterMessageId) {
  const std::lock_guard lock(mutex_);
  // Ended conversations are still served from the store; for them Live is false and the regulator
  // states keep their defaults.
  auto stored = store_.Conversation(id);
  if (!stored) return std::nullopt;
  const Live* live = FindLive(id, clock_());
  ConversationView view{
      .Summary = {id, std::move(stored->Address), stored->Started, stored->LastSeen},
      .Live = live != nullptr,
      .Messages = store_.Messages(id, afterMessageId),
      .Telemetry = store_.Telemetry(id),
      .Regulators = {},
  };
  for (int regulator = 1; regulator <= 2; ++regulator) {
    RegulatorView& shown = view.Regulators[regulator - 1];
    shown.Settings = store_.LatestFromBoat(id, SettingsKind(regulator));
    if (live) shown.State = live->Regulators[regulator - 1];
  }
  return view;
}

DeskResult SupportDesk::Send(std::int64_t id, std::uint8_t kind, std::string_view data,
                             std::optional<std::pair<int, SettingsState>> state) {
  // Callers hold mutex_. An id the store knows but that is no longer live gives Ended; one it
  // never saw gives UnknownConversation. The message is only queued, and the boat receives it on a
  // later poll.
  const Millis now = clock_();
  Live* live = FindLive(id, now);
  if (!live) return {store_.Conversation(id) ? DeskError::Ended : DeskError::UnknownConversation, {}};
  store_.AddMessage(id, now, kOriginTechnician, kind, data);
  ++live->Undelivered;
  // The pair's first element is the 1-based regulator number.
  if (state) live->Regulators[state->first - 1] = state->second;
  return {};
}

DeskResult SupportDesk::Chat(std::int64_t id, std::string_view text) {
  const std::lock_guard lock(mutex_);
  return Send(id, KindChat, text);
}

DeskResult SupportDesk::RequestTelemetry(std::int64_t id) {
  const std::lock_guard lock(mutex_);
  return Send(id, KindTelemetry, kRequestMarker);
}

DeskResult SupportDesk::ReadSettings(std::int64_t id, int regulator) {
  const std::lock_guard lock(mutex_);
  return Send(id, SettingsKind(regulator), kRequestMarker, std::pair{regulator, SettingsState::Reading});
}

DeskResult SupportDesk::WriteSettings(std::int64_t id, int regulator,
                                      const std::vector<SettingsField>& edits) {
  const std::lock_guard lock(mutex_);
  // Edits start from the boat's latest settings message for that regulator. No message, or one
  // that does not decode, gives NoSettings.
  const auto latest = store_.LatestFromBoat(id, SettingsKind(regulator));
  const auto image = latest ? DecodeSettingsImage(latest->Data) : std::nullopt;
  if (!image) return {DeskError::NoSettings, {}};
  RegulatorSettings settings;
  UnpackSettingsImage(*image, settings);
  // The first field SetSettingsField refuses stops the whole write and its name is returned, so
  // nothing is queued.
  for (const SettingsField& edit : edits)
    if (!SetSettingsField(settings, edit.Name, edit.Value)) return {DeskError::BadField, edit.Name};
  // The edited image starts as a copy of the boat's decoded image rather than a blank one.
  SettingsImage edited = *image;
  PackSettingsImage(settings, edited);
  return Send(id, SettingsKind(regulator), EncodeSettingsImage(edited),
              std::pair{regulator, SettingsState::Writing});
}

bool SupportDesk::AddTechnician(std::string_view name, std::string_view passwordHash) {
  const std::lock_guard lock(mutex_);
  return store_.AddTechnician(name, passwordHash);
}

std::optional<std::string> SupportDesk::PasswordHash(std::string_view name) {
  const std::lock_guard lock(mutex_);
  return store_.PasswordHash(name);
}

}  // namespace korva::relay
