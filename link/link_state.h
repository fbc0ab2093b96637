#pragma once

#include <cstdint>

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

// One-hot link flags: all false means there is no link and the next acquisition tick discovers.
struct LinkState {
  bool LegacyUsbConnected = false;
  bool VaruUsbConnected = false;
  bool BluetoothConnected = false;
  // Given up for the rest of the run once the user has been told why Bluetooth cannot be used.
  bool BluetoothAllowed = true;

  bool AnyLink() const { return LegacyUsbConnected || VaruUsbConnected || BluetoothConnected; }
};

}  // namespace korva
