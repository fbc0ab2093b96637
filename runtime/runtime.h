#pragma once

#include <memory>
#include <optional>
#include <string>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/linkora_session.h"
#include "link/bluetooth_lookup.h"
#include "link/hid_device.h"
#include "link/port_lookup.h"
#include "platform/clock.h"
#include "platform/notifier.h"

namespace korva {

// The program's wiring: the acquisition cycle on a real Linkora (hidapi, BlueZ, the rfcomm TTYs) or,
// in demo mode, on the simulated one, running on the clock it is given.
struct Runtime {
  Runtime(Clock& clock, const std::optional<std::string>& demoScenario, Notifier& notifier);

  std::unique_ptr<HidBackend> Backend;
  std::unique_ptr<BluetoothRadios> Radios;
  std::unique_ptr<KeyTree> Ports;
  LinkoraSession Session;
  AcquisitionCycle Cycle;
};

}  // namespace korva
