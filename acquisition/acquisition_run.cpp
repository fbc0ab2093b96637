/*
 * Builds the objects that acquisition runs on: with a demo scenario, a simulated HID device and
 * the NoBluetooth type for both the radios and the port tree; otherwise hidapi, BlueZ and sysfs.
 * The session takes references to these backends, so the header declares Time and the backends
 * before Session and Cycle, and they are constructed in that order.
 */
#include "acquisition/acquisition_run.h"

#include "link/bluez_radios.h"
#include "link/hidapi_backend.h"
#include "link/no_bluetooth.h"
#include "link/sysfs_port_tree.h"
#include "sim/simulated_linkora.h"

namespace korva {
namespace {

std::unique_ptr<HidBackend> MakeHidBackend(const Clock& clock, const std::optional<std::string>& demoScenario) {
  if (!demoScenario) return std::make_unique<HidApiBackend>();
  // The scenario name must be one that ScenarioFromName recognizes, because its result is
  // dereferenced directly.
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

AcquisitionRun::AcquisitionRun(const std::optional<std::string>& demoScenario, Notifier& notifier)
    : Backend(MakeHidBackend(Time, demoScenario)),
      Radios(MakeRadios(demoScenario)),
      Ports(MakePorts(demoScenario)),
      Session(Time, LinkPlatform{*Backend, *Radios, *Ports, notifier}),
      Cycle(Session) {}

// The flags are tested in this order, and the first one that is set decides the name.
const char* LinkName(const LinkState& link) {
  if (link.LegacyUsbConnected) return "LegacyUsb";
  if (link.VaruUsbConnected) return "VaruUsb";
  if (link.BluetoothConnected) return "Bluetooth";
  return "none";
}

}  // namespace korva
