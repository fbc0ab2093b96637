#pragma once

#include <array>
#include <cstdint>

#include "sim/scenario.h"

namespace korva::sim {

inline constexpr std::size_t kSettingsImageSize = 256;
using SettingsImage = std::array<std::uint8_t, kSettingsImageSize>;

// What a regulator of this setup holds as delivered, fitted to its engine and battery bank.
SettingsImage InstalledSettingsImage(const RegulatorSetup& setup);

}  // namespace korva::sim
