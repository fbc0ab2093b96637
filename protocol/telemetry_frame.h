#pragma once

#include <cstdint>
#include <span>

#include "protocol/telemetry_record.h"

namespace korva {

inline constexpr std::size_t kTelemetryFrameSize = 40;
using TelemetryFrame = std::span<const std::uint8_t, kTelemetryFrameSize>;

// Whole units then hundredths; a hundredths byte above 99 is taken as it comes.
float DecodePair(std::uint8_t whole, std::uint8_t hundredths);

// Frame temperatures travel offset by 50 so that -50..205 degrees fit a byte.
inline std::int32_t DecodeFrameTemperature(std::uint8_t value) { return std::int32_t{value} - 50; }

// A field drive above 101 % is not a reading.
inline std::int32_t DecodeFieldPercent(std::uint8_t value) { return value > 101 ? 0 : value; }

// Overwrites every field the frame carries; a model code of 3 keeps that regulator's model.
void DecodeTelemetryFrame(TelemetryFrame frame, TelemetryRecord& record);

}  // namespace korva
