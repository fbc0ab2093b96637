/*
 * Builds the status bar's one line from a WindowActivity. A demo scenario takes the place of the
 * link's description, a fixed phrase per link kind otherwise, and the file of a running data log
 * is appended after a dash.
 */
#include "app/window_activity.h"

namespace korva {
namespace {

QString LinkLine(LinkKind link) {
  switch (link) {
    case LinkKind::None:
      break;
    case LinkKind::LegacyUsb:
      return QStringLiteral("Monitoring the legacy Linkora on USB");
    case LinkKind::VaruUsb:
      return QStringLiteral("Monitoring the Linkora Varu on USB");
    case LinkKind::Bluetooth:
      return QStringLiteral("Monitoring the Linkora Varu over Bluetooth");
    case LinkKind::Replay:
      return QStringLiteral("Playing back a data log");
  }
  // LinkKind::None breaks out of the switch to here, so the search hint doubles as the line for no
  // link.
  return QString::fromUtf8(kLookingForLinkora);
}

}  // namespace

QString ActivityLine(const WindowActivity& activity) {
  // A non-empty scenario wins over Link, so a demo run reads as a demo whatever link is set:
  // scenario "twin" gives "Demo: simulated Linkora (twin)".
  QString line = activity.DemoScenario.isEmpty()
                     ? LinkLine(activity.Link)
                     : QStringLiteral("Demo: simulated Linkora (%1)").arg(activity.DemoScenario);
  if (!activity.LogFile.isEmpty()) line += QStringLiteral("  —  Logging to %1").arg(activity.LogFile);
  return line;
}

}  // namespace korva
