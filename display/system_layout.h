#pragma once

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <utility>

#include "display/gauge_ids.h"

namespace korva {

// Regulator #1 and regulator #2 present.
using RegulatorPresence = std::pair<bool, bool>;

// The six pictures' artwork, in its own units.
inline constexpr QSizeF kPictureArtworkSize{600, 500};
// The inset screen on the regulators' face plate, where the status lines go: the line its frame is
// drawn along, in artwork units.
inline constexpr QRectF kRegulatorScreen{54, 180, 492, 264};
// A status box holds this many lines.
inline constexpr int kMessagesLines = 11;

// Where artwork is drawn in a picture: as large as fits with its proportions kept, centred.
QRectF FitArtwork(QSizeF artwork, QSizeF picture);

// Where everything of the system picture goes for a client area and the regulators present.
struct SystemLayout {
  PerPicture<QRect> Pictures;
  PerGauge<QRect> Gauges;
  // Inside the inset screens of the regulator pictures.
  QRect PortMessages;
  QRect StarMessages;
  PerPipe<QRect> Pipes;
};

SystemLayout LayOutSystem(QSize client, RegulatorPresence presence);

}  // namespace korva
