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
enum class PictureId : std::size_t {
  PortRegulator,
  Load,
  StarRegulator,
  PortAlternator,
  Battery,
  StarAlternator
};
inline constexpr std::size_t kPictureCount = 6;

// The temperature gauges, in the order a change of unit re-ranges them.
inline constexpr std::array<GaugeId, 5> kTemperatureGauges{
    GaugeId::PortRegulatorTemp, GaugeId::PortAlternatorTemp, GaugeId::BatteryTemp, GaugeId::StarRegulatorTemp,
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

template <typename T>
constexpr T& At(PerGauge<T>& items, GaugeId id) {
  return items[Index(id)];
}
template <typename T>
constexpr const T& At(const PerGauge<T>& items, GaugeId id) {
  return items[Index(id)];
}
template <typename T>
constexpr T& At(PerPipe<T>& items, PipeId id) {
  return items[Index(id)];
}
template <typename T>
constexpr const T& At(const PerPipe<T>& items, PipeId id) {
  return items[Index(id)];
}
template <typename T>
constexpr const T& At(const PerPicture<T>& items, PictureId id) {
  return items[Index(id)];
}

// The seven gauges of one side: its regulator's three and its alternator's four. The two sides are
// built, fed and placed alike through these.
struct SideGauges {
  GaugeId RegulatorVoltage;
  GaugeId RegulatorTemp;
  GaugeId RegulatorFrs;
  GaugeId AlternatorCurrent;
  GaugeId AlternatorTemp;
  GaugeId AlternatorField;
  GaugeId Tachometer;
};
inline constexpr SideGauges kPortGauges{GaugeId::PortRegulatorVoltage, GaugeId::PortRegulatorTemp,
                                        GaugeId::PortRegulatorFrs,     GaugeId::PortAlternatorCurrent,
                                        GaugeId::PortAlternatorTemp,   GaugeId::PortAlternatorField,
                                        GaugeId::PortTachometer};
inline constexpr SideGauges kStarGauges{GaugeId::StarRegulatorVoltage, GaugeId::StarRegulatorTemp,
                                        GaugeId::StarRegulatorFrs,     GaugeId::StarAlternatorCurrent,
                                        GaugeId::StarAlternatorTemp,   GaugeId::StarAlternatorField,
                                        GaugeId::StarTachometer};

// The control names: "PortRegulatorVoltageImage", "BatteryToLoadPipeImage", "LoadImage", ...
const char* GaugeImageName(GaugeId id);
const char* PipeImageName(PipeId id);
const char* PictureImageName(PictureId id);

}  // namespace korva
