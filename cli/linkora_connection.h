#pragma once

#include <chrono>

#include "acquisition/linkora_session.h"
#include "platform/clock.h"

namespace korva {

// How long the tool looks for a Linkora before it gives up.
inline constexpr std::chrono::milliseconds kConnectTimeLimit{10'000};

// Discovers and polls until a Linkora answers, so that the tool knows the link and the ignition; false
// when none has within the time limit of the clock's time.
bool AwaitLinkora(LinkoraSession& session, Clock& clock);

}  // namespace korva
