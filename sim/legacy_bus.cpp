#include "sim/legacy_bus.h"

namespace korva::sim {
namespace {

// One turn per reading, then the regulator's offer of a settings transfer.
constexpr std::size_t kTurnsPerRound = kLegacyItems.size() + 1;

}  // namespace

LegacyBusMessage LegacyBus::NextMessage(const ChargingState& state) {
  if (!settingsReplies_.empty()) {
    const LegacyBusMessage reply = settingsReplies_.front();
    settingsReplies_.pop_front();
    return reply;
  }
  for (;;) {
    const std::size_t turn = turn_;
    turn_ = (turn_ + 1) % kTurnsPerRound;
    if (turn == kLegacyItems.size()) return SettingsMessage(kLegacyReadyForTransfer, 0, 0);
    if (LegacyItemPresent(state, kLegacyItems[turn])) return EncodeLegacyMessage(state, kLegacyItems[turn]);
  }
}

// The regulator streams its whole image when asked, and acknowledges every byte written to it.
void LegacyBus::Receive(const LegacyBusMessage& message) {
  const auto [type, node, subtype, index, value] = message;
  if (type != kLegacySettingsType || node != regulatorNode_) return;
  if (subtype == kLegacySendSettings) {
    for (std::size_t i = 0; i < image_.size(); ++i) {
      settingsReplies_.push_back(
          SettingsMessage(kLegacySendSettings, static_cast<std::uint8_t>(i), image_[i]));
    }
  } else if (subtype == kLegacyWriteByte) {
    image_[index] = value;
    settingsReplies_.push_back(SettingsMessage(kLegacyWriteByte, index, 0));
  }
}

LegacyBusMessage LegacyBus::SettingsMessage(std::uint8_t subtype, std::uint8_t first,
                                            std::uint8_t second) const {
  return {regulatorNode_, kLegacySettingsType, subtype, first, second};
}

}  // namespace korva::sim
