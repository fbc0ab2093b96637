#pragma once

#include <memory>
#include <optional>
#include <string>

#include "acquisition/acquisition_cycle.h"
#include "acquisition/linkora_session.h"
#include "link/hid_device.h"
#include "link/system_clock.h"

namespace korva {

// The acquisition cycle exactly as the program runs it, on a real Linkora or, in demo mode, on the
// simulated one running in real time.
struct AcquisitionRun {
  explicit AcquisitionRun(const std::optional<std::string>& demoScenario);

  SystemClock Time;
  std::unique_ptr<HidBackend> Backend;
  LinkoraSession Session;
  AcquisitionCycle Cycle;
};

// "LegacyUsb", "VaruUsb", "Bluetooth", or "none" when there is no link.
const char* LinkName(const LinkState& link);

}  // namespace korva
