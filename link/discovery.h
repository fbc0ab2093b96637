#pragma once

#include <string>

#include "link/bluetooth_lookup.h"
#include "link/hid_device.h"
#include "link/hid_link.h"
#include "link/link_state.h"
#include "link/linkora_device.h"
#include "link/notifier.h"
#include "link/port_lookup.h"
#include "link/serial_link.h"

namespace korva {

inline constexpr const char* kNoBluetoothMessage =
    "This computer is not Bluetooth capable\rInstall Bluetooth hardware, pair to Linkora Varu, and restart TAV";
inline constexpr const char* kNotPairedMessage =
    "This computer has not been paired to Linkora +\rRun discovery and pairing, and restart TAV";
inline constexpr const char* kPortOpenFailedMessage = "Close TAV, pair to Linkora Varu, and restart TAV again\r\r";

// Where discovery looks besides USB: the Bluetooth radios and the serial ports bound to their devices.
struct BluetoothWorld {
  BluetoothRadios& Radios;
  KeyTree& Ports;
};

// Finds the Linkora, USB first and then a paired Linkora Varu over Bluetooth, and leaves it open for
// the transports. Tells the user once per run why Bluetooth cannot be used.
class Discovery {
 public:
  Discovery(LinkState& linkState, HidBackend& hidBackend, HidLink& hidLink, SerialLink& serialLink,
            BluetoothWorld bluetooth, Notifier& notifier)
      : linkState_(linkState),
        hidBackend_(hidBackend),
        hidLink_(hidLink),
        serialLink_(serialLink),
        bluetooth_(bluetooth),
        notifier_(notifier) {}

  DiscoveryResult DiscoverLinkora();

  // What the Bluetooth search found, for the message about a port that would not open.
  std::string BluetoothSupportInfo;

 private:
  enum class UsbOutcome { NoMatch, Failed, Legacy, Varu };
  UsbOutcome SearchUsb();
  UsbOutcome Identify();
  DiscoveryResult SearchBluetooth();
  DiscoveryResult GiveUpBluetooth(DiscoveryResult result, const std::string& message);

  LinkState& linkState_;
  HidBackend& hidBackend_;
  HidLink& hidLink_;
  SerialLink& serialLink_;
  BluetoothWorld bluetooth_;
  Notifier& notifier_;
};

}  // namespace korva
