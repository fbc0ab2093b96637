#pragma once

#include "link/bluetooth_lookup.h"
#include "link/port_lookup.h"

namespace korva {

// A world without Bluetooth: no radios and no serial ports bound to devices. The demo's simulated
// Linkora lives on USB only, so a demo never asks the computer's own Bluetooth.
class NoBluetooth final : public BluetoothRadios, public KeyTree {
 public:
  std::optional<std::vector<BluetoothRadio>> Radios() override { return std::vector<BluetoothRadio>{}; }
  std::optional<RegistryKey> OpenKey(const std::string&) override { return std::nullopt; }
};

}  // namespace korva
