/*
 * Packs a ChargingState and the busy flags into the 40-byte telemetry frame. Bytes 0 to 9 carry
 * presence and busy bits, the slave field limit, the battery voltage, temperature, BMS status and
 * current. Two 13-byte regulator blocks follow at bytes 10 and 23, and bytes 36 to 38 carry field
 * reduction, missing sensors and model codes. Values pass through RoundedWithin with limits that
 * fit their bits, and byte 39 is never written.
 */
#include "sim/telemetry_frame_encoder.h"

#include <algorithm>
#include <span>

#include "sim/byte_encoding.h"

namespace korva::sim {
namespace {

constexpr std::size_t kRegulatorBlockSize = 13;
constexpr std::array<std::size_t, 2> kRegulatorBlockStart{10, 23};

// The limits -50 and 205 plus the offset of 50 give 0 to 255; 25 °C becomes 75.
Byte FrameTemperature(double celsius) { return static_cast<Byte>(RoundedWithin(celsius, -50, 205) + 50); }

Byte ModelCode(RegulatorType type) {
  switch (type) {
    case RegulatorType::ZENA:
      return 0;
    case RegulatorType::VSX:
      return 1;
    case RegulatorType::KTR:
      return 2;
  }
  // Reached only for a value outside the three enumerators.
  return 3;
}

Byte StageAndFlags(const RegulatorStatus& regulator) {
  // The flags start at bit 2, which leaves bits 0 and 1 to the stage value.
  return static_cast<Byte>(static_cast<int>(regulator.Stage) | Bit(regulator.Ignition, 2) |
                           Bit(regulator.Faults.Warning, 3) | Bit(regulator.Faults.Critical, 4) |
                           Bit(regulator.Faults.Settings, 5) | Bit(regulator.Type == RegulatorType::KTR, 6) |
                           Bit(regulator.Slave, 7));
}

// An absent regulator leaves its block zero.
void EncodeRegulator(const RegulatorStatus& regulator, double basis,
                     std::span<Byte, kRegulatorBlockSize> block) {
  if (!regulator.Present) return;
  // The voltage is scaled by the frame's voltage basis before encoding, as the battery voltage is.
  const BytePair voltage = DecimalPair(regulator.Voltage * basis);
  const int alternatorCurrent = RoundedWithin(regulator.AlternatorCurrent, 0, 1023);
  const int rpm = RoundedWithin(regulator.EngineRpm, 0, 32767);
  const BytePair tachComp = DecimalPair(regulator.TachComp);
  block[0] = voltage[0];
  block[1] = voltage[1];
  block[2] = FrameTemperature(regulator.Temperature);
  block[3] = FrameTemperature(regulator.AlternatorTemperature);
  // The side takes bits 6 and 7. The 0 to 1023 limit leaves the current ten bits, so its high part
  // uses only bits 0 and 1 below the side.
  block[4] = static_cast<Byte>(static_cast<int>(regulator.Side) << 6 | HighByte(alternatorCurrent));
  block[5] = LowByte(alternatorCurrent);
  block[6] = StageAndFlags(regulator);
  block[7] = static_cast<Byte>(RoundedWithin(regulator.FieldPercent, 0, 100));
  block[8] = static_cast<Byte>(RoundedWithin(regulator.SocPercent, 0, 100));
  // The 32767 limit keeps the rpm's high part within bits 0 to 6, which leaves bit 7 for the
  // low-rpm flag.
  block[9] = static_cast<Byte>(Bit(regulator.Faults.LowRpm, 7) | HighByte(rpm));
  block[10] = LowByte(rpm);
  block[11] = tachComp[0];
  block[12] = tachComp[1];
}

Byte PresenceAndBusy(const ChargingState& state, const SettingsBusy& busy) {
  // Presence uses bits 0 and 2 and busy uses bits 4 and 6; the odd bits stay zero.
  return static_cast<Byte>(Bit(state.Regulators[0].Present, 0) | Bit(state.Regulators[1].Present, 2) |
                           Bit(busy[0], 4) | Bit(busy[1], 6));
}

// Active low: a set bit tells the program the sensor is absent.
Byte MissingSensors(const ChargingState& state) {
  const RegulatorStatus& first = state.Regulators[0];
  const RegulatorStatus& second = state.Regulators[1];
  return static_cast<Byte>(Bit(!state.Battery.TemperatureMeasured, 7) |
                           Bit(!state.Battery.VoltageMeasured, 6) | Bit(!state.Battery.CurrentMeasured, 5) |
                           Bit(!state.Bms.Present, 4) |
                           Bit(!(first.Present && first.AlternatorTemperatureMeasured), 3) |
                           Bit(!(first.Present && first.AlternatorCurrentMeasured), 2) |
                           Bit(!(second.Present && second.AlternatorTemperatureMeasured), 1) |
                           Bit(!(second.Present && second.AlternatorCurrentMeasured), 0));
}

}  // namespace

FrameBytes EncodeTelemetryFrame(const ChargingState& state, const SettingsBusy& busy) {
  FrameBytes frame{};
  // Tenths of a percent: 37.5 percent becomes 375.
  const BytePair slaveField = BigEndian(RoundedWithin(state.SlaveFieldLimitPercent * 10, 0, 1000));
  const BytePair batteryVoltage = DecimalPair(state.Battery.Voltage * state.VoltageBasis);
  const BytePair batteryCurrent = SignAndMagnitude(state.Battery.Current, 10);
  frame[0] = PresenceAndBusy(state, busy);
  frame[1] = slaveField[0];
  frame[2] = slaveField[1];
  frame[3] = batteryVoltage[0];
  frame[4] = batteryVoltage[1];
  frame[5] = FrameTemperature(state.Battery.Temperature);
  // Without a BMS, bytes 6 and 7 stay zero.
  if (state.Bms.Present) {
    frame[6] = state.Bms.StatusBits;
    frame[7] = static_cast<Byte>(RoundedWithin(state.Bms.SocPercent, 0, 100));
  }
  frame[8] = batteryCurrent[0];
  frame[9] = batteryCurrent[1];
  for (std::size_t i = 0; i < kRegulatorBlockStart.size(); ++i) {
    EncodeRegulator(
        state.Regulators[i], state.VoltageBasis,
        std::span<Byte, kRegulatorBlockSize>(frame.data() + kRegulatorBlockStart[i], kRegulatorBlockSize));
  }
  frame[36] =
      static_cast<Byte>(Bit(state.Reduction.Active, 7) | RoundedWithin(state.Reduction.Percent, 0, 127));
  frame[37] = MissingSensors(state);
  // The first regulator's code takes the low four bits and the second's the high four: ZENA and
  // VSX give 0x10.
  frame[38] =
      static_cast<Byte>(ModelCode(state.Regulators[0].Type) | ModelCode(state.Regulators[1].Type) << 4);
  return frame;
}

}  // namespace korva::sim
