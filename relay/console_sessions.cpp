/*
 * Keeps console sessions in a map keyed by token and guarded by one mutex. Open, SignIn, Find and
 * Close take the lock, while Add and MakeRoom expect the caller to hold it already. Expiry is
 * lazy: a session is dropped when it is looked up past its idle time, or when the map reaches its
 * limit.
 */
#include "relay/console_sessions.h"

#include <sodium.h>

namespace korva::relay {
namespace {

// Turns 32 random bytes into 64 lowercase hex characters; this serves as both the token and the
// CSRF value.
std::string RandomToken() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

}  // namespace

ConsoleSessions::ConsoleSessions(Clock clock) : clock_(std::move(clock)) {}

void ConsoleSessions::MakeRoom(Millis now) {
  if (sessions_.size() < kMaxSessions) return;
  // Idle sessions are dropped first. Only if that still leaves no room are all anonymous sessions
  // dropped as well.
  std::erase_if(sessions_,
                [&](const auto& entry) { return now - entry.second.LastUsed >= kSessionIdleTimeout; });
  if (sessions_.size() < kMaxSessions) return;
  std::erase_if(sessions_, [](const auto& entry) { return entry.second.Session.Technician.empty(); });
}

ConsoleSession ConsoleSessions::Add(std::string technician, Millis now) {
  MakeRoom(now);
  ConsoleSession session{RandomToken(), RandomToken(), std::move(technician)};
  sessions_[session.Token] = {session, now};
  return session;
}

ConsoleSession ConsoleSessions::Open() {
  const std::lock_guard lock(mutex_);
  return Add({}, clock_());
}

std::optional<ConsoleSession> ConsoleSessions::Find(std::string_view token) {
  const std::lock_guard lock(mutex_);
  const Millis now = clock_();
  const auto found = sessions_.find(std::string(token));
  if (found == sessions_.end()) return std::nullopt;
  // The idle time slides: each successful lookup starts it again.
  if (now - found->second.LastUsed >= kSessionIdleTimeout) {
    sessions_.erase(found);
    return std::nullopt;
  }
  found->second.LastUsed = now;
  return found->second.Session;
}

ConsoleSession ConsoleSessions::SignIn(std::string_view oldToken, std::string_view technician) {
  const std::lock_guard lock(mutex_);
  // Erasing an unknown token does nothing, so sign-in also works without an earlier session.
  sessions_.erase(std::string(oldToken));
  return Add(std::string(technician), clock_());
}

void ConsoleSessions::Close(std::string_view token) {
  const std::lock_guard lock(mutex_);
  sessions_.erase(std::string(token));
}

}  // namespace korva::relay
