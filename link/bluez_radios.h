#pragma once

#include <QDBusConnection>
#include <chrono>

#include "link/bluetooth_lookup.h"

namespace korva {

// The lookup runs on the user-interface thread: a BlueZ that does not answer must not freeze the
// window for D-Bus's default 25 seconds.
inline constexpr std::chrono::milliseconds kBlueZCallTimeLimit{2000};

// The Bluetooth radios as BlueZ reports them: each adapter is a radio, and its remembered devices are
// the devices it has paired with or trusts. No radios when there is no bus or no BlueZ on it; nothing
// when BlueZ does not answer within the time limit, as while it starts.
class BlueZRadios final : public BluetoothRadios {
 public:
  explicit BlueZRadios(QDBusConnection connection = QDBusConnection::systemBus(),
                       std::chrono::milliseconds callTimeLimit = kBlueZCallTimeLimit);

  std::optional<std::vector<BluetoothRadio>> Radios() override;

 private:
  QDBusConnection connection_;
  std::chrono::milliseconds callTimeLimit_;
};

}  // namespace korva
