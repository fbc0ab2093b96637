#pragma once

#include <array>
#include <cstddef>

namespace korva {

// The nineteen gauges of the system picture, in the order they are set up.
enum class GaugeId : std::size_t {
  PortRegulatorVoltage,
  PortRegulatorTemp,
  PortRegulatorFrs,
  PortAlternatorCurrent,
  PortAlternatorTemp,
  PortAlternatorField,
  PortTachometer,
  BatteryCurrent,
  BatteryVoltage,
  BatteryTemp,
  BatteryStateOfCharge,
  LoadCurrent,
  StarRegulatorVoltage,
  StarRegulatorTemp,
  StarRegulatorFrs,
  StarAlternatorCurrent,
  StarAlternatorTemp,
  StarAlternatorField,
  StarTachometer,
};
inline constexpr std::size_t kGaugeCount = 19;

// The three pipes: each alternator to the battery, and the battery to the load.
enum class PipeId : std::size_t { PortAlternatorToBattery, StarAlternatorToBattery, BatteryToLoad };
inline constexpr std::size_t kPipeCount = 3;

// The six large pictures, in the order the layout places them.
enum class PictureId : std::size_t { PortRegulator, Load, StarRegulator, PortAlternator, Battery, StarAlternator };
inline constexpr std::size_t kPictureCount = 6;

// The temperature gauges, in the order a change of unit re-ranges them.
inline constexpr std::array<GaugeId, 5> kTemperatureGauges{GaugeId::PortRegulatorTemp, GaugeId::PortAlternatorTemp,
                                                           GaugeId::BatteryTemp, GaugeId::StarRegulatorTemp,
                                                           GaugeId::StarAlternatorTemp};

template <typename T>
using PerGauge = std::array<T, kGaugeCount>;
template <typename T>
using PerPipe = std::array<T, kPipeCount>;
template <typename T>
using PerPicture = std::array<T, kPictureCount>;

constexpr std::size_t Index(GaugeId id) { return static_cast<std::size_t>(id); }
constexpr std::size_t Index(PipeId id) { return static_cast<std::size_t>(id); }
constexpr std::size_t Index(PictureId id) { return static_cast<std::size_t>(id); }

// The control names: "PortRegulatorVoltageImage", "BatteryToLoadPipeImage", "LoadImage", ...
const char* GaugeImageName(GaugeId id);
const char* PipeImageName(PipeId id);
const char* PictureImageName(PictureId id);

}  // namespace korva
