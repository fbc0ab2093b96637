#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "protocol/telemetry_record.h"

namespace korva {

inline constexpr std::size_t kLegacyMessageSize = 5;
using LegacyMessage = std::array<std::uint8_t, kLegacyMessageSize>;

// Monotonic milliseconds from the injected clock.
using Timestamp = std::chrono::milliseconds;

// When each legacy sensor last spoke; never heard counts as older than any window.
struct LastHeard {
  std::optional<Timestamp> RegulatorStatus;
  std::optional<Timestamp> AlternatorTemperature;
  std::optional<Timestamp> AlternatorCurrent;
  std::optional<Timestamp> BatteryTemperature;
  std::optional<Timestamp> BatteryVoltage;
  std::optional<Timestamp> BatteryCurrent;
  std::optional<Timestamp> BatteryManagementSystem;
};

inline constexpr std::chrono::milliseconds kLegacyFreshnessWindow{10'000};

// Regulator #2 does not exist on the legacy link: it is emptied before each message, but keeps its model.
void ClearForLegacyMessage(TelemetryRecord& record);

// Applies every legacy bus-message rule that matches, in table order.
void ApplyLegacyMessage(const LegacyMessage& message, Timestamp now, TelemetryRecord& record,
                        LastHeard& lastHeard);

// Legacy validity is freshness: a value counts while its sender spoke less than ten seconds ago.
void RefreshLegacyFreshness(const LastHeard& lastHeard, Timestamp now, TelemetryRecord& record);

bool IsLegacyRegulatorNode(std::uint8_t node);

// Settings messages: [4, node, subtype, index, value] to the regulator, [node, 4, subtype, D1, D2] from
// it. The regulator offers a transfer (11), sends one image byte when asked (13), and acknowledges
// each byte written to it (12).
inline constexpr std::uint8_t kLegacySettingsType = 4;
inline constexpr std::uint8_t kLegacyReadyForTransfer = 11;
inline constexpr std::uint8_t kLegacySettingsByte = 12;
inline constexpr std::uint8_t kLegacySendSettings = 13;

// A type-4 message from a regulator node carries a settings transfer step.
bool IsLegacySettingsMessage(const LegacyMessage& message);

}  // namespace korva
