#pragma once

#include <QString>

#include "protocol/telemetry_sample.h"

namespace korva {

// What the window is doing, for the line in its status bar.
struct WindowActivity {
  LinkKind Link = LinkKind::None;
  // The simulated Linkora's scenario in demo mode; empty otherwise.
  QString DemoScenario{};
  // The data log being written; empty while not logging.
  QString LogFile{};
};

inline constexpr const char* kLookingForLinkora =
    "Looking for a Linkora on USB… Check the USB cable and that the udev rule from packaging/ is "
    "installed; a Linkora Varu on Bluetooth must be paired first; korva-tav --demo shows the simulated "
    "one.";

// The status bar's line: the link or the search for one, then the data log if one is written.
QString ActivityLine(const WindowActivity& activity);

}  // namespace korva
