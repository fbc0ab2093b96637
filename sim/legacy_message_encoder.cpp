/*
 * Packs a snapshot of the charging state into the five-byte messages that regulator #1 and the
 * sensor nodes put on the legacy bus, one message per item. EncodeLegacyMessage sends items
 * declared from BatteryTemperature onward to the sensor encoding and the rest to the regulator
 * encoding. LegacyItemPresent tells the caller which items to skip because their source is absent.
 * Only Regulators[0] is ever read, and readings are confined to fixed ranges before packing so
 * they cannot spill into neighbouring bits.
 */
#include "sim/legacy_message_encoder.h"

#include "sim/byte_encoding.h"

namespace korva::sim {
namespace {

enum Node : Byte {
  kBatteryTemperatureNode = 6,
  kBatteryCurrentNode = 7,
  kBatteryVoltageNode = 8,
  kBatteryManagementNode = 9,
  kAlternatorTemperatureNode = 10,
  kAlternatorCurrentNode = 11,
  kFieldReductionNode = 13,
};

enum MessageType : Byte {
  kStatusType = 1,
  kSideType = 5,
  kTachCompType = 12,
};

constexpr Byte kReadingSubtype = 1;
constexpr Byte kBatteryManagementSubtype = 3;
constexpr Byte kTachCompSubtype = 3;

// The bus sends a temperature as the difference D1 - D2, so either byte carries the sign.
BytePair LegacyTemperature(double celsius) {
  // The reading is held to ±255 so its magnitude fits one byte; e.g. -12 °C goes out as {0, 12}
  // and 12 °C as {12, 0}.
  const int rounded = RoundedWithin(celsius, -255, 255);
  return rounded >= 0 ? BytePair{LowByte(rounded), 0} : BytePair{0, LowByte(-rounded)};
}

LegacyBusMessage Message(Byte node, Byte type, Byte subtype, BytePair data) {
  return {node, type, subtype, data[0], data[1]};
}

// Stage values 0 to 2 fill the two lowest bits, so the flags start at bit 2; the low-rpm fault is
// carried by the engine speed message instead.
Byte RegulatorFlags(const RegulatorStatus& regulator, const FieldReduction& reduction) {
  return static_cast<Byte>(static_cast<int>(regulator.Stage) | Bit(reduction.Active, 2) |
                           Bit(regulator.Type == RegulatorType::KTR, 3) | Bit(regulator.Ignition, 4) |
                           Bit(regulator.Faults.Warning, 5) | Bit(regulator.Faults.Settings, 6) |
                           Bit(regulator.Faults.Critical, 7));
}

LegacyBusMessage RegulatorMessage(const ChargingState& state, LegacyItem item) {
  const RegulatorStatus& regulator = state.Regulators[0];
  const Byte node = LegacyRegulatorNode(regulator.Type);
  const auto status = [&](Byte subtype, BytePair data) { return Message(node, kStatusType, subtype, data); };
  switch (item) {
    case LegacyItem::RegulatorFlags:
      // The reduction percent is held to 0–127 so bit 7 of the second byte stays free for the
      // slave flag.
      return status(
          1, {RegulatorFlags(regulator, state.Reduction),
              static_cast<Byte>(RoundedWithin(state.Reduction.Percent, 0, 127) | Bit(regulator.Slave, 7))});
    case LegacyItem::RegulatorVoltage:
      return status(2, DecimalPair(regulator.Voltage * state.VoltageBasis));
    case LegacyItem::RegulatorTemperature:
      return status(3, LegacyTemperature(regulator.Temperature));
    case LegacyItem::RegulatorSocAndField:
      return status(4, {static_cast<Byte>(RoundedWithin(regulator.SocPercent, 0, 100)),
                        static_cast<Byte>(RoundedWithin(regulator.FieldPercent, 0, 100))});
    case LegacyItem::EngineSpeed: {
      // Held to 15 bits so bit 7 of the high byte can carry the low-rpm fault; e.g. 1500 rpm goes
      // out as {5, 220}, or {133, 220} with the fault.
      const int rpm = RoundedWithin(regulator.EngineRpm, 0, 32767);
      return status(5, {static_cast<Byte>(Bit(regulator.Faults.LowRpm, 7) | HighByte(rpm)), LowByte(rpm)});
    }
    case LegacyItem::SideAndSlaveField:
      // The side's enum value rides in the subtype byte, and the slave's field limit goes in
      // tenths of a percent, e.g. 45.5 % as 455.
      return Message(node, kSideType, static_cast<Byte>(regulator.Side),
                     BigEndian(RoundedWithin(state.SlaveFieldLimitPercent * 10, 0, 1000)));
    // Reached by TachComp, the only regulator item not listed above.
    default:
      return Message(node, kTachCompType, kTachCompSubtype, DecimalPair(regulator.TachComp));
  }
}

// Sensor nodes send plain readings; the type byte is not what identifies them.
LegacyBusMessage SensorMessage(const ChargingState& state, LegacyItem item) {
  const RegulatorStatus& regulator = state.Regulators[0];
  const auto reading = [](Byte node, BytePair data) {
    return Message(node, kStatusType, kReadingSubtype, data);
  };
  switch (item) {
    case LegacyItem::BatteryTemperature:
      return reading(kBatteryTemperatureNode, LegacyTemperature(state.Battery.Temperature));
    case LegacyItem::BatteryCurrent:
      return reading(kBatteryCurrentNode, SignAndMagnitude(state.Battery.Current, 11));
    case LegacyItem::BatteryVoltage:
      return reading(kBatteryVoltageNode, DecimalPair(state.Battery.Voltage * state.VoltageBasis));
    case LegacyItem::BatteryManagement:
      // The management node is told apart by its own subtype; its status byte is passed on as the
      // kBms bits.
      return Message(kBatteryManagementNode, kStatusType, kBatteryManagementSubtype,
                     {static_cast<Byte>(RoundedWithin(state.Bms.SocPercent, 0, 100)), state.Bms.StatusBits});
    case LegacyItem::AlternatorTemperature:
      return reading(kAlternatorTemperatureNode, LegacyTemperature(regulator.AlternatorTemperature));
    case LegacyItem::AlternatorCurrent:
      return reading(kAlternatorCurrentNode, BigEndian(RoundedWithin(regulator.AlternatorCurrent, 0, 1023)));
    // Reached by FieldReduction: the active flag in bit 0 of D1 and the percent, up to 255, in D2.
    default:
      return reading(kFieldReductionNode,
                     {Bit(state.Reduction.Active, 0),
                      static_cast<Byte>(RoundedWithin(state.Reduction.Percent, 0, 255))});
  }
}

// Relies on declaration order: every sensor item follows TachComp in LegacyItem, so a new item
// must be placed on the matching side of BatteryTemperature.
bool FromSensorNode(LegacyItem item) { return item >= LegacyItem::BatteryTemperature; }

}  // namespace

std::uint8_t LegacyRegulatorNode(RegulatorType type) {
  switch (type) {
    case RegulatorType::VSX:
      return 2;
    case RegulatorType::ZENA:
      return 3;
    case RegulatorType::KTR:
      return 14;
  }
  // Reached only by a value outside the enumerators; it falls back to the same node as KTR.
  return 14;
}

bool LegacyItemPresent(const ChargingState& state, LegacyItem item) {
  const RegulatorStatus& regulator = state.Regulators[0];
  switch (item) {
    case LegacyItem::BatteryTemperature:
      return state.Battery.TemperatureMeasured;
    case LegacyItem::BatteryCurrent:
      return state.Battery.CurrentMeasured;
    case LegacyItem::BatteryVoltage:
      return state.Battery.VoltageMeasured;
    case LegacyItem::BatteryManagement:
      return state.Bms.Present;
    case LegacyItem::AlternatorTemperature:
      return regulator.Present && regulator.AlternatorTemperatureMeasured;
    case LegacyItem::AlternatorCurrent:
      return regulator.Present && regulator.AlternatorCurrentMeasured;
    // Every regulator item and FieldReduction land here, so the field reduction node is heard only
    // while regulator #1 is present.
    default:
      return regulator.Present;
  }
}

LegacyBusMessage EncodeLegacyMessage(const ChargingState& state, LegacyItem item) {
  return FromSensorNode(item) ? SensorMessage(state, item) : RegulatorMessage(state, item);
}

}  // namespace korva::sim
