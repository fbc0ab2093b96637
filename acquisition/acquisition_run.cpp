#include "acquisition/acquisition_run.h"

#include "link/hidapi_backend.h"
#include "sim/simulated_linkora.h"

namespace korva {
namespace {

std::unique_ptr<HidBackend> MakeHidBackend(const Clock& clock, const std::optional<std::string>& demoScenario) {
  if (!demoScenario) return std::make_unique<HidApiBackend>();
  return std::make_unique<sim::SimulatedLinkora>(clock, *sim::ScenarioFromName(*demoScenario));
}

}  // namespace

AcquisitionRun::AcquisitionRun(const std::optional<std::string>& demoScenario)
    : Backend(MakeHidBackend(Time, demoScenario)), Session(Time, *Backend), Cycle(Session) {}

const char* LinkName(const LinkState& link) {
  if (link.LegacyUsbConnected) return "LegacyUsb";
  if (link.VaruUsbConnected) return "VaruUsb";
  if (link.BluetoothConnected) return "Bluetooth";
  return "none";
}

}  // namespace korva
