/*
 * Turns each display tick into desktop notices by comparing each side's alert lines with the
 * previous tick's and timing how long no link has been seen. Notices come port first, starboard
 * second, link last; the standing lists and the no-link start time carry between calls to Take.
 */
#include "notify/alert_watch.h"

#include <algorithm>

namespace korva {
namespace {

QStringList AlertsAmong(const QStringList& lines) {
  QStringList alerts;
  for (const QString& line : lines) {
    if (std::ranges::any_of(kAlertLines, [&line](const char* alert) { return line == QLatin1String(alert); }))
      alerts << line;
  }
  return alerts;
}

// Notices for the alerts that were not there on the tick before; `standing` becomes this tick's.
void TellNewAlerts(const QStringList& lines, const char* summary, QStringList& standing,
                   std::vector<DesktopNotice>& notices) {
  const QStringList alerts = AlertsAmong(lines);
  for (const QString& alert : alerts) {
    if (!standing.contains(alert)) notices.push_back({QString::fromLatin1(summary), alert});
  }
  // Replacing rather than merging means an alert missing for a single tick is told again when it
  // returns.
  standing = alerts;
}

}  // namespace

std::vector<DesktopNotice> AlertWatch::Take(const DisplayState& state, LinkKind link,
                                            std::chrono::milliseconds now) {
  std::vector<DesktopNotice> notices;
  TellNewAlerts(state.PortMessages, kPortNoticeSummary, portAlerts_, notices);
  TellNewAlerts(state.StarMessages, kStarNoticeSummary, starAlerts_, notices);
  if (const auto notice = NoLinkNotice(link, now)) notices.push_back(*notice);
  return notices;
}

std::optional<DesktopNotice> AlertWatch::NoLinkNotice(LinkKind link, std::chrono::milliseconds now) {
  if (link != LinkKind::None) {
    noLinkSince_.reset();
    noLinkTold_ = false;
    return std::nullopt;
  }
  // The absence is timed from the first tick that saw it; e.g. first seen at 5 000 ms, the notice
  // comes on the first tick after 35 000 ms, since exactly 30 s is not enough.
  if (!noLinkSince_) noLinkSince_ = now;
  if (noLinkTold_ || now - *noLinkSince_ <= kNoLinkNoticeAfter) return std::nullopt;
  noLinkTold_ = true;
  return DesktopNotice{QString::fromLatin1(kLinkNoticeSummary), QString::fromLatin1(kNoLinkNotice)};
}

}  // namespace korva
