/*
 * Checks that ActivityLine turns what the window is doing (link kind, demo scenario, log file)
 * into the status text it shows. Checks also that the search text carries the hints a user needs
 * when no Linkora turns up.
 */
#include "app/window_activity.h"

#include <gtest/gtest.h>

namespace korva {
namespace {

TEST(WindowActivityTest, TheLineSaysWhatTheWindowIsDoing) {
  struct Case {
    WindowActivity activity;
    QString line;
  };
  const QString looking = QString::fromUtf8(kLookingForLinkora);
  // A demo scenario outranks the link kind: the twin case also sets VaruUsb yet reads as a demo. A
  // log file is appended after the "  —  " separator to whichever line comes first, the search
  // line included.
  const Case cases[] = {
      {{}, looking},
      {{.Link = LinkKind::VaruUsb}, "Monitoring the Linkora Varu on USB"},
      {{.Link = LinkKind::LegacyUsb}, "Monitoring the legacy Linkora on USB"},
      {{.Link = LinkKind::Bluetooth}, "Monitoring the Linkora Varu over Bluetooth"},
      {{.Link = LinkKind::Replay}, "Playing back a data log"},
      // The demo is named before its first poll too.
      {{.DemoScenario = "faults"}, "Demo: simulated Linkora (faults)"},
      {{.Link = LinkKind::VaruUsb, .DemoScenario = "twin"}, "Demo: simulated Linkora (twin)"},
      {{.Link = LinkKind::VaruUsb, .LogFile = "/tmp/boat.txt"},
       QString::fromUtf8("Monitoring the Linkora Varu on USB  —  Logging to /tmp/boat.txt")},
      {{.DemoScenario = "moored", .LogFile = "/tmp/boat.txt"},
       QString::fromUtf8("Demo: simulated Linkora (moored)  —  Logging to /tmp/boat.txt")},
      {{.LogFile = "boat.txt"}, looking + QString::fromUtf8("  —  Logging to boat.txt")},
  };
  for (const Case& c : cases) EXPECT_EQ(ActivityLine(c.activity), c.line);
}

// The search line names every usual reason a Linkora is not found, and the way to try without one.
TEST(WindowActivityTest, TheSearchLineHintsAtWhatToCheck) {
  const QString looking = QString::fromUtf8(kLookingForLinkora);
  EXPECT_TRUE(looking.startsWith(QString::fromUtf8("Looking for a Linkora on USB…")));
  // Each hint is checked on its own and streamed into the failure, so a missing one is named.
  for (const char* hint : {"USB cable", "udev rule", "paired", "--demo"})
    EXPECT_TRUE(looking.contains(QLatin1String(hint))) << hint;
}

}  // namespace
}  // namespace korva
