/*
 * Builds the device layer from the demo scenario. Without one, hidapi, BlueZ and sysfs back the
 * link; with one, a simulated Linkora runs on the given clock and NoBluetooth stands for radios
 * and ports. The session is built on those backends, and the acquisition cycle on the session.
 */
#include "runtime/runtime.h"

#include "link/bluez_radios.h"
#include "link/hidapi_backend.h"
#include "link/no_bluetooth.h"
#include "link/sysfs_port_tree.h"
#include "sim/simulated_linkora.h"

namespace korva {
namespace {

std::unique_ptr<HidBackend> MakeHidBackend(const Clock& clock,
                                           const std::optional<std::string>& demoScenario) {
  if (!demoScenario) return std::make_unique<HidApiBackend>();
  return std::make_unique<sim::SimulatedLinkora>(clock, *sim::ScenarioFromName(*demoScenario));
}

std::unique_ptr<BluetoothRadios> MakeRadios(const std::optional<std::string>& demoScenario) {
  if (demoScenario) return std::make_unique<NoBluetooth>();
  return std::make_unique<BlueZRadios>();
}

std::unique_ptr<KeyTree> MakePorts(const std::optional<std::string>& demoScenario) {
  if (demoScenario) return std::make_unique<NoBluetooth>();
  return std::make_unique<SysfsPortTree>();
}

}  // namespace

// Session takes references to the objects that Backend, Radios and Ports own, so those members
// must stay declared before Session.
Runtime::Runtime(Clock& clock, const std::optional<std::string>& demoScenario, Notifier& notifier)
    : Backend(MakeHidBackend(clock, demoScenario)),
      Radios(MakeRadios(demoScenario)),
      Ports(MakePorts(demoScenario)),
      Session(clock, LinkPlatform{*Backend, *Radios, *Ports, notifier}),
      Cycle(Session) {}

}  // namespace korva
