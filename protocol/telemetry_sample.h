#pragma once

#include <chrono>
#include <cstdint>

#include "protocol/telemetry_record.h"

namespace korva {

// The link the telemetry came over; None while there is no link.
// Replay: no link at all, but a recorded session played back in its place.
enum class LinkKind : std::uint8_t { None, LegacyUsb, VaruUsb, Bluetooth, Replay };

// "LegacyUsb", "VaruUsb", "Bluetooth", "Replay", or "none" when there is no link.
constexpr const char* LinkName(LinkKind link) {
  switch (link) {
    case LinkKind::LegacyUsb:
      return "LegacyUsb";
    case LinkKind::VaruUsb:
      return "VaruUsb";
    case LinkKind::Bluetooth:
      return "Bluetooth";
    case LinkKind::Replay:
      return "Replay";
    case LinkKind::None:
      break;
  }
  return "none";
}

// What one poll left: when it ended, the link as it stands after it, and the record.
struct TelemetrySample {
  std::chrono::milliseconds Time{0};
  LinkKind Link = LinkKind::None;
  TelemetryRecord Record;
};

}  // namespace korva
