#include "cli/linkora_connection.h"

namespace korva {

namespace {
constexpr double kConnectRetrySeconds = 0.02;
}  // namespace

// At least one discovery and poll happen before the time limit is checked, and discovery is
// repeated only while no link is known, with a short wait between tries.
bool AwaitLinkora(LinkoraSession& session, Clock& clock) {
  const auto started = clock.Now();
  for (;;) {
    if (session.Link() == LinkKind::None) session.Discover();
    if (session.Poll() && session.Link() != LinkKind::None) return true;
    if (clock.Now() - started >= kConnectTimeLimit) return false;
    clock.WaitSeconds(kConnectRetrySeconds);
  }
}

}  // namespace korva
