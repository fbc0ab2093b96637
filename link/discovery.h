#pragma once

#include "link/hid_device.h"
#include "link/hid_link.h"
#include "link/link_state.h"
#include "link/linkora_device.h"
#include "link/serial_link.h"

namespace korva {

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
