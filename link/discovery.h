#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "link/bluetooth_lookup.h"
#include "link/hid_device.h"
#include "link/hid_link.h"
#include "link/linkora_device.h"
#include "link/port_lookup.h"
#include "link/serial_link.h"
#include "platform/clock.h"
#include "platform/notifier.h"
#include "protocol/telemetry_sample.h"

namespace korva {

enum class DiscoveryResult : std::uint8_t {
  NoDevice = 0,
  LegacyUsb = 1,
  VaruUsb = 2,
  NoBluetooth = 3,
  NotPaired = 4,
  PortOpenFailed = 5,
  BluetoothPort = 6,
};

// The link that a discovery result opens; None for the results that found no device.
LinkKind LinkKindFor(DiscoveryResult result);

inline constexpr const char* kNoBluetoothMessage =
    "This computer is not Bluetooth capable\rInstall Bluetooth hardware, pair to Linkora Varu, and restart "
    "TAV";
inline constexpr const char* kNotPairedMessage =
    "This computer has not been paired to Linkora +\rRun discovery and pairing, and restart TAV";
inline constexpr const char* kPortOpenFailedMessage =
    "Close TAV, pair to Linkora Varu, and restart TAV again\r\r";

// Told once per run when a Linkora is listed on USB but cannot be opened, with the system's reason.
std::string HidOpenRefusedMessage(const std::string& path, const std::string& reason);
// How long a Linkora must have refused to open before the user is told.
inline constexpr std::chrono::seconds kHidOpenRefusalGrace{2};

// While Bluetooth has nothing to open yet (BlueZ has not answered, or the paired Linkora Varu has no
// bound port), BlueZ and the bound ports are asked at most this often: USB is searched on every tick.
inline constexpr std::chrono::seconds kBluetoothSearchInterval{5};
// After the bound port of the paired Linkora Varu failed to open, it is tried again at most this often.
inline constexpr std::chrono::seconds kPortOpenRetryInterval{10};

// Where discovery looks besides USB: the Bluetooth radios and the serial ports bound to their devices.
struct BluetoothWorld {
  BluetoothRadios& Radios;
  KeyTree& Ports;
};

// Finds the Linkora, USB first and then a paired Linkora Varu over Bluetooth, and leaves it open for
// the transports. Tells the user once per run why Bluetooth cannot be used, why its port did not open,
// or that a Linkora on USB may not be opened.
class Discovery {
 public:
  Discovery(const Clock& clock, HidBackend& hidBackend, HidLink& hidLink, SerialLink& serialLink,
            BluetoothWorld bluetooth, Notifier& notifier)
      : clock_(clock),
        hidBackend_(hidBackend),
        hidLink_(hidLink),
        serialLink_(serialLink),
        bluetooth_(bluetooth),
        notifier_(notifier) {}

  DiscoveryResult DiscoverLinkora();

  // Given up for the rest of the run once the user has been told that there is no radio or no paired
  // Linkora Varu.
  bool BluetoothAllowed() const { return bluetoothAllowed_; }
  // What the Bluetooth search found, for the message about a port that would not open.
  const std::string& BluetoothSupportInfo() const { return bluetoothSupportInfo_; }

 private:
  // Refused: a Linkora is listed but none opened; Bluetooth is not searched then either.
  enum class UsbOutcome { NoMatch, Failed, Refused, Legacy, Varu };
  struct HidRefusal {
    std::string Path;
    std::string Reason;
  };
  UsbOutcome SearchUsb();
  void TellOfRefusal(const HidRefusal& refusal);
  UsbOutcome Identify();
  bool BluetoothDue() const;
  DiscoveryResult SearchBluetooth();
  void SearchBluetoothAgainIn(std::chrono::milliseconds interval);
  DiscoveryResult GiveUpBluetooth(DiscoveryResult result, const std::string& message);

  const Clock& clock_;
  HidBackend& hidBackend_;
  HidLink& hidLink_;
  SerialLink& serialLink_;
  BluetoothWorld bluetooth_;
  Notifier& notifier_;
  bool bluetoothAllowed_ = true;
  bool portOpenFailureTold_ = false;
  // Since when a Linkora has refused to open at every discovery; nothing while none refuses.
  std::optional<std::chrono::milliseconds> refusedSince_;
  bool refusalTold_ = false;
  // When Bluetooth may be searched again; nothing while it may be searched at every discovery.
  std::optional<std::chrono::milliseconds> nextBluetoothSearch_;
  std::string bluetoothSupportInfo_;
};

}  // namespace korva
