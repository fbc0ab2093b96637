#pragma once

#include <cstdint>
#include <deque>

#include "sim/charging_system.h"
#include "sim/legacy_message_encoder.h"
#include "sim/settings_image.h"

namespace korva::sim {

// The regulator bus as the legacy Linkora relays it: the regulator and the sensor nodes take turns with
// their readings, the regulator offers a settings transfer once a round, and answers the settings
// messages the computer puts on the bus.
class LegacyBus {
 public:
  LegacyBus(SettingsImage& image, RegulatorType regulatorType)
      : image_(image), regulatorNode_(LegacyRegulatorNode(regulatorType)) {}

  LegacyBusMessage NextMessage(const ChargingState& state);

  // A message from the computer: [4, node, subtype, index, value].
  void Receive(const LegacyBusMessage& message);

 private:
  LegacyBusMessage SettingsMessage(std::uint8_t subtype, std::uint8_t first, std::uint8_t second) const;

  SettingsImage& image_;
  std::uint8_t regulatorNode_;
  std::size_t turn_ = 0;
  std::deque<LegacyBusMessage> settingsReplies_;
};

}  // namespace korva::sim
