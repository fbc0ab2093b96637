#pragma once

#include "link/hid_device.h"
#include "link/hid_link.h"
#include "link/link_state.h"
#include "link/serial_link.h"

namespace korva {

inline constexpr std::uint16_t kLinkoraVendorId = 0x04D8;
inline constexpr std::uint16_t kLinkoraProductId = 0xEDE4;
// The identification answer of a Linkora Varu; any other value is the legacy model.
inline constexpr std::uint8_t kVaruIdentification = 0xFF;

// Finds the Linkora and leaves it open for the transports.
class Discovery {
 public:
  Discovery(HidBackend& hidBackend, HidLink& hidLink, SerialLink& serialLink)
      : hidBackend_(hidBackend), hidLink_(hidLink), serialLink_(serialLink) {}

  DiscoveryResult DiscoverLinkora();

 private:
  enum class UsbOutcome { NoMatch, Failed, Legacy, Varu };
  UsbOutcome SearchUsb();
  UsbOutcome Identify();

  HidBackend& hidBackend_;
  HidLink& hidLink_;
  SerialLink& serialLink_;
};

}  // namespace korva
