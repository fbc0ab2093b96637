#pragma once

#include <QRect>
#include <QSize>
#include <utility>

#include "display/gauge_ids.h"

namespace korva {

// Regulator #1 and regulator #2 present.
using RegulatorPresence = std::pair<bool, bool>;

// Where everything of the system picture goes for a client area and the regulators present.
struct SystemLayout {
  PerPicture<QRect> Pictures;
  PerGauge<QRect> Gauges;
  QRect PortMessages;
  QRect StarMessages;
  // Pixel height of the status boxes' font.
  int MessagesFontHeight = 16;
  PerPipe<QRect> Pipes;
};

SystemLayout LayOutSystem(QSize client, RegulatorPresence presence);

}  // namespace korva
