#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "protocol/support_message.h"

namespace korva::relay {

// The longest query a boat may send; the longest message (a settings image) needs about 1 KiB.
inline constexpr std::size_t kMaxQueryLength = 8192;

// The "data" parameter of a request target ("/support.php?data=20Hello"), percent-decoded. A "+" stays
// a "+": it is one of the message's own characters. Nothing when it is missing or badly encoded.
std::optional<std::string> DataParameter(std::string_view target);

// A message from the boat: a kind digit 0..3, origin 0, then data of payload-safe characters only
// ("nil" for none), telemetry and settings that decode as such. The data comes back with "_" read as a
// space. Nothing for anything else.
std::optional<SupportMessage> ParseBoatMessage(std::string_view message);

// The page that answers a poll: the message for the boat, or "nil" when none waits.
std::string SupportPage(const std::optional<SupportMessage>& message);

}  // namespace korva::relay
