#pragma once

#include <array>
#include <cstdint>

#include "sim/charging_system.h"

namespace korva::sim {

// [node, type, subtype, D1, D2] as the legacy Linkora relays it from the regulator bus.
using LegacyBusMessage = std::array<std::uint8_t, 5>;

// Every message the regulator and the sensor nodes put on the bus about the charging system.
enum class LegacyItem : std::uint8_t {
  RegulatorFlags,
  RegulatorVoltage,
  RegulatorTemperature,
  RegulatorSocAndField,
  EngineSpeed,
  SideAndSlaveField,
  TachComp,
  BatteryTemperature,
  BatteryCurrent,
  BatteryVoltage,
  BatteryManagement,
  AlternatorTemperature,
  AlternatorCurrent,
  FieldReduction,
};

inline constexpr std::array kLegacyItems{
    LegacyItem::RegulatorFlags,
    LegacyItem::RegulatorVoltage,
    LegacyItem::RegulatorTemperature,
    LegacyItem::RegulatorSocAndField,
    LegacyItem::EngineSpeed,
    LegacyItem::SideAndSlaveField,
    LegacyItem::TachComp,
    LegacyItem::BatteryTemperature,
    LegacyItem::BatteryCurrent,
    LegacyItem::BatteryVoltage,
    LegacyItem::BatteryManagement,
    LegacyItem::AlternatorTemperature,
    LegacyItem::AlternatorCurrent,
    LegacyItem::FieldReduction,
};

inline constexpr std::uint8_t kLegacySettingsType = 4;
// The settings messages' subtypes: the regulator's offer of a transfer, a byte written (and its
// acknowledgement), the request for the image (and each byte of it).
inline constexpr std::uint8_t kLegacyReadyForTransfer = 11;
inline constexpr std::uint8_t kLegacyWriteByte = 12;
inline constexpr std::uint8_t kLegacySendSettings = 13;

// The bus node the legacy link's only regulator (regulator #1) speaks from.
std::uint8_t LegacyRegulatorNode(RegulatorType type);

// Whether anything on the bus sends this item: absent sensors stay silent.
bool LegacyItemPresent(const ChargingState& state, LegacyItem item);

LegacyBusMessage EncodeLegacyMessage(const ChargingState& state, LegacyItem item);

}  // namespace korva::sim
