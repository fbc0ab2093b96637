#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "link/linkora_device.h"
#include "sim/charging_system.h"
#include "sim/legacy_bus.h"
#include "sim/scenario.h"
#include "sim/settings_image.h"
#include "sim/varu_settings.h"

namespace korva::sim {

// The 42 bytes after the report id, in either direction; byte 0 is the command.
inline constexpr std::size_t kHidPayloadSize = 42;
using HidPayload = std::array<std::uint8_t, kHidPayloadSize>;

// What the Linkora answers, in front of the charging system it watches. Commands of the other model
// are answered with their echo and nothing else.
class LinkoraFirmware {
 public:
  explicit LinkoraFirmware(const Scenario& scenario);
  LinkoraFirmware(const LinkoraFirmware&) = delete;
  LinkoraFirmware& operator=(const LinkoraFirmware&) = delete;

  // Runs the charging system on to `now` (model time), then answers.
  HidPayload Answer(const HidPayload& request, std::chrono::milliseconds now);

  const ChargingSystem& Model() const { return model_; }
  const SettingsImage& RegulatorSettings(std::size_t regulator) const { return images_[regulator]; }

 private:
  void AnswerVaru(const HidPayload& request, HidPayload& answer, std::chrono::milliseconds now);
  void AnswerLegacy(const HidPayload& request, HidPayload& answer);
  void PutBlock(HidPayload& answer, std::chrono::milliseconds now);

  ChargingSystem model_;
  std::array<SettingsImage, 2> images_;
  VaruSettingsPort varu_;
  LegacyBus legacy_;
};

}  // namespace korva::sim
