#pragma once

#include <QRect>
#include <QSize>
#include <utility>

#include "display/gauge_ids.h"

namespace korva {

// Regulator #1 and regulator #2 present.
using RegulatorPresence = std::pair<bool, bool>;

// A status box holds this many lines.
inline constexpr int kMessagesLines = 11;

// Where everything of the system picture goes for a client area and the regulators present.
struct SystemLayout {
  PerPicture<QRect> Pictures;
  PerGauge<QRect> Gauges;
  QRect PortMessages;
  QRect StarMessages;
  PerPipe<QRect> Pipes;
};

SystemLayout LayOutSystem(QSize client, RegulatorPresence presence);

}  // namespace korva
