#pragma once

#include <memory>
#include <optional>
#include <string>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/linkora_session.h"
#include "link/bluetooth_lookup.h"
#include "link/hid_device.h"
#include "link/notifier.h"
#include "link/port_lookup.h"
#include "link/system_clock.h"

namespace korva {

// The acquisition cycle exactly as the program runs it: on a real Linkora, over USB or Bluetooth, or,
// in demo mode, on the simulated one running in real time.
struct AcquisitionRun {
  AcquisitionRun(const std::optional<std::string>& demoScenario, Notifier& notifier);

  SystemClock Time;
  std::unique_ptr<HidBackend> Backend;
  std::unique_ptr<BluetoothRadios> Radios;
  std::unique_ptr<KeyTree> Ports;
  LinkoraSession Session;
  AcquisitionCycle Cycle;
};

// "LegacyUsb", "VaruUsb", "Bluetooth", or "none" when there is no link.
const char* LinkName(const LinkState& link);

}  // namespace korva
