#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/hid_device.h"
#include "link/linkora_device.h"
#include "platform/clock.h"
#include "sim/charging_system.h"
#include "sim/scenario.h"
#include "sim/settings_image.h"

namespace korva::sim {

// Another product of the same maker, so that discovery has a device to look at and pass over.
inline constexpr std::uint16_t kOtherProductId = 0x000A;
inline constexpr const char* kLinkoraPath = "sim/hidraw-linkora";
inline constexpr const char* kOtherDevicePath = "sim/hidraw-other";

enum class AnswerFault : std::uint8_t {
  None,
  Silence,               // output reports are taken, no input report ever comes
  Garbage,               // every answer is noise (the same noise on every run)
  EndlessBusy,           // the status answer reports busy for good
  LinkGivenUp,           // the status answer's byte 1 is 0: the Linkora Varu gives up the link
  PagesWithheld,         // a settings page asked for never comes: the block is telemetry instead
  AcknowledgementsStop,  // the legacy regulator stops acknowledging the settings bytes written to it
};

// A Linkora on the HID seam, answering from a simulated charging system on the injected clock, with
// faults to inject for tests. Model time starts at the clock's time of construction.
class SimulatedLinkora final : public HidBackend {
 public:
  SimulatedLinkora(const Clock& clock, const Scenario& scenario);
  ~SimulatedLinkora() override;

  std::optional<std::vector<HidDeviceInfo>> EnumerateDevices() override;
  HidOpenOutcome Open(const std::string& path) override;

  // Unplugged, the Linkora is not listed and every handle to it fails; handles opened before stay dead
  // after Plug, as the real device's would.
  void Unplug();
  void Plug();
  void SetAnswerFault(AnswerFault fault);

  // Output reports the Linkora has taken, by command code.
  int ReportsWritten(std::uint8_t command) const;
  const HidReport& LastOutputReport() const;

  // As of the last exchange.
  const ChargingSystem& Model() const;
  const SettingsImage& RegulatorSettings(std::size_t regulator) const;

 private:
  struct Shared;
  class LinkoraHandle;
  class OtherDeviceHandle;

  std::shared_ptr<Shared> shared_;
};

}  // namespace korva::sim
