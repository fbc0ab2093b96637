#pragma once

#include <string>
#include <vector>

#include "relay/support_desk.h"

namespace korva::relay {

// {"conversations": [{"id", "address", "since", "lastSeen"}, ...]}; times in Unix milliseconds.
std::string ConversationListJson(const std::vector<ConversationSummary>& conversations);

// One conversation for the console: its messages as the technician reads them, the latest telemetry
// decoded into named fields, and each regulator's last received settings by field name with the state
// of the last transfer.
std::string ConversationJson(const ConversationView& view);

}  // namespace korva::relay
