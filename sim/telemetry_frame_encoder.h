#pragma once

#include <array>
#include <cstdint>

#include "sim/charging_system.h"

namespace korva::sim {

inline constexpr std::size_t kFrameSize = 40;
using FrameBytes = std::array<std::uint8_t, kFrameSize>;

// Busy bits belong to the Linkora's settings transfer, not to the charging system.
using SettingsBusy = std::array<bool, 2>;

// The Linkora Varu's 40-byte telemetry frame, F[0] first.
FrameBytes EncodeTelemetryFrame(const ChargingState& state, const SettingsBusy& busy = {});

}  // namespace korva::sim
