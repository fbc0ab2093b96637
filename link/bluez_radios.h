#pragma once

#include <QDBusConnection>

#include "link/bluetooth_lookup.h"

namespace korva {

// The Bluetooth radios as BlueZ reports them: each adapter is a radio, and its remembered devices are
// the devices it has paired with or trusts. No radios when there is no bus or no BlueZ on it.
class BlueZRadios final : public BluetoothRadios {
 public:
  explicit BlueZRadios(QDBusConnection connection = QDBusConnection::systemBus());

  std::vector<BluetoothRadio> Radios() override;

 private:
  QDBusConnection connection_;
};

}  // namespace korva
