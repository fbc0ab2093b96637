#pragma once

#include <array>
#include <cstdint>

namespace korva {

// What identifies a Linkora on USB: both models carry the same ids.
inline constexpr std::uint16_t kLinkoraVendorId = 0x04D8;
inline constexpr std::uint16_t kLinkoraProductId = 0xEDE4;

// Byte 0 of each request; 100 to 102 are the letters d, e and f.
enum HidCommand : std::uint8_t {
  kLegacyWriteCommand = 1,
  kLegacyReadCommand = 2,
  kVaruReadBlockCommand = 100,
  kVaruWriteBlockCommand = 101,
  kVaruStatusCommand = 102,
};

// Byte 0 of a block written to the Linkora Varu: what it is to do with the block's 40 data bytes.
enum VaruBlockCommand : std::uint8_t {
  kSendFirstSettingsPage = 11,  // 11..15 ask for settings pages 1..5
  kSendLastSettingsPage = 15,
  kFetchRegulator1Settings = 16,
  kStoreRegulator1Settings = 17,
  kFetchRegulator2Settings = 18,
  kStoreRegulator2Settings = 19,
  kLoadFirstSettingsPage = 20,  // 20..24 carry settings pages 1..5
  kLoadLastSettingsPage = 24,
};

// Answer byte 1 to the status command by which the Linkora Varu makes itself known; any other value
// is the legacy model.
inline constexpr std::uint8_t kVaruIdentification = 0xFF;

// Over Bluetooth the Linkora Varu answers this one byte with its telemetry frame.
inline constexpr std::uint8_t kSerialPollByte = 0xFF;

// A Linkora Varu block: the reply kind (0 for telemetry) or block command, then 40 data bytes.
inline constexpr std::size_t kVaruBlockSize = 41;
using VaruBlock = std::array<std::uint8_t, kVaruBlockSize>;

// One message on the legacy regulator bus.
using BusMessage = std::array<std::uint8_t, 5>;

}  // namespace korva
