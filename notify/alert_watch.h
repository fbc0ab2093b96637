#pragma once

#include <QStringList>
#include <chrono>
#include <optional>
#include <vector>

#include "display/display_state.h"
#include "notify/desktop_notices.h"
#include "protocol/telemetry_sample.h"

namespace korva {

// A link gone this long is worth a notification; shorter gaps are a Linkora being re-plugged or a
// Bluetooth port being tried again.
inline constexpr std::chrono::seconds kNoLinkNoticeAfter{30};
inline constexpr const char* kNoLinkNotice = "No Linkora connected for 30 seconds";
inline constexpr const char* kPortNoticeSummary = "KORVA-TAV: Port regulator";
inline constexpr const char* kStarNoticeSummary = "KORVA-TAV: Starboard regulator";
inline constexpr const char* kLinkNoticeSummary = "KORVA-TAV";

// Decides, display tick by display tick, what deserves a desktop notification: an alert line as it
// appears in a side's status lines, and a link missing for longer than kNoLinkNoticeAfter (from the
// start too, since a monitor left running without its Linkora watches nothing). Each is told once per
// appearance: a line that stays is not told again, one that goes and comes back is.
class AlertWatch {
 public:
  std::vector<DesktopNotice> Take(const DisplayState& state, LinkKind link, std::chrono::milliseconds now);

 private:
  std::optional<DesktopNotice> NoLinkNotice(LinkKind link, std::chrono::milliseconds now);

  QStringList portAlerts_;
  QStringList starAlerts_;
  std::optional<std::chrono::milliseconds> noLinkSince_;
  bool noLinkTold_ = false;
};

}  // namespace korva
