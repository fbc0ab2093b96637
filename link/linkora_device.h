#pragma once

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

// Answer byte 1 to the status command by which the Linkora Varu makes itself known; any other value
// is the legacy model.
inline constexpr std::uint8_t kVaruIdentification = 0xFF;

// Over Bluetooth the Linkora Varu answers this one byte with its telemetry frame.
inline constexpr std::uint8_t kSerialPollByte = 0xFF;

}  // namespace korva
