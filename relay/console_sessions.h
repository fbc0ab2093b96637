#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "relay/clock.h"

namespace korva::relay {

// A session idle this long is forgotten: the technician signs in again.
inline constexpr Millis kSessionIdleTimeout = 30 * 60'000;
// Anonymous sessions cost a visitor nothing to make; past this many sessions the idle ones, then the
// anonymous ones, are forgotten, so a flood of visitors cannot fill the memory.
inline constexpr std::size_t kMaxSessions = 10'000;

struct ConsoleSession {
  std::string Token;       // the session cookie's value
  std::string Csrf;        // every POST of the session carries it in a header
  std::string Technician;  // empty until signed in
};

// The console's sessions, in memory: a restart signs every technician out. Every visitor gets one
// (anonymous until signed in), so that even the sign-in form carries a CSRF token. Thread-safe.
class ConsoleSessions {
 public:
  explicit ConsoleSessions(Clock clock);

  ConsoleSession Open();
  std::optional<ConsoleSession> Find(std::string_view token);
  // A new session for the technician in place of the old one, so a token planted before sign-in is
  // worth nothing after it.
  ConsoleSession SignIn(std::string_view oldToken, std::string_view technician);
  void Close(std::string_view token);

 private:
  struct Entry {
    ConsoleSession Session;
    Millis LastUsed = 0;
  };

  void MakeRoom(Millis now);
  ConsoleSession Add(std::string technician, Millis now);

  Clock clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> sessions_;
};

}  // namespace korva::relay
