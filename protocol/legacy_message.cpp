/*
 * Decodes five-byte legacy messages [node, type, subtype, D1, D2] into regulator 1 and the shared
 * battery fields of a TelemetryRecord. ApplyLegacyMessage stamps each sensor's time in LastHeard
 * as it decodes it; RefreshLegacyFreshness then turns those times into the validity flags, leaving
 * the decoded values themselves in place.
 */
#include "protocol/legacy_message.h"

#include "protocol/telemetry_frame.h"

namespace korva {
namespace {

enum LegacyNode : std::uint8_t {
  kVsxNode = 2,
  kZenaNode = 3,
  kBatteryTemperatureNode = 6,
  kBatteryCurrentNode = 7,
  kBatteryVoltageNode = 8,
  kBatteryManagementNode = 9,
  kAlternatorTemperatureNode = 10,
  kAlternatorCurrentNode = 11,
  kFieldReductionNode = 13,
  kKtrNode = 14,
};

constexpr std::uint8_t kStatusType = 1;
constexpr std::uint8_t kSideType = 5;
constexpr std::uint8_t kTachCompType = 12;

bool Bit(std::uint8_t byte, int bit) { return (byte >> bit) & 1; }

RegulatorModel ModelOfNode(std::uint8_t node) {
  switch (node) {
    case kVsxNode:
      return RegulatorModel::VSX;
    case kZenaNode:
      return RegulatorModel::ZENA;
    default:
      return RegulatorModel::KTR;
  }
}

void ApplyRegulatorStatus(std::uint8_t subtype, std::uint8_t d1, std::uint8_t d2, TelemetryRecord& t) {
  RegulatorState& r = t.Regulator1;
  switch (subtype) {
    case 1:
      // Status subtype 1 packs D1 as charging stage in bits 0–1, then FRS, KTR mode, ignition and
      // the three faults in bits 2–7; D2 holds the FRS value in its low seven bits and slave mode
      // in bit 7.
      r.ChargingStage = d1 & 3;
      t.FRSActive = Bit(d1, 2);
      r.KTRMode = Bit(d1, 3);
      r.Ignition = Bit(d1, 4);
      r.WarningFault = Bit(d1, 5);
      r.SettingsFault = Bit(d1, 6);
      r.CriticalFault = Bit(d1, 7);
      t.FRSValue = d2 & 127;
      r.SlaveMode = Bit(d2, 7);
      break;
    case 2:
      r.Voltage = DecodePair(d1, d2);
      break;
    case 3:
      // Temperatures are carried as D1 minus D2, so either byte can give the sign; e.g. D1 0, D2 5
      // gives -5.
      r.Temperature = std::int32_t{d1} - d2;
      break;
    case 4:
      r.SOC = d1;
      r.MeasuredField = DecodeFieldPercent(d2);
      break;
    case 5:
      r.RPMFault = Bit(d1, 7);
      // Bit 7 of D1 is the RPM fault flag, leaving a 15-bit speed; e.g. D1 0x83, D2 0x20 sets the
      // fault and gives 3 × 256 + 32 = 800.
      r.EngineRPM = std::int32_t{d1 & 127} * 256 + d2;
      break;
    default:
      break;
  }
}

bool IsFresh(const std::optional<Timestamp>& heard, Timestamp now) {
  // Strictly less than the window: a sensor heard exactly 10 000 ms ago counts as stale.
  return heard && now - *heard < kLegacyFreshnessWindow;
}

}  // namespace

bool IsLegacyRegulatorNode(std::uint8_t node) {
  return node == kVsxNode || node == kZenaNode || node == kKtrNode;
}

bool IsLegacySettingsMessage(const LegacyMessage& m) {
  return IsLegacyRegulatorNode(m[0]) && m[1] == kLegacySettingsType;
}

void ClearForLegacyMessage(TelemetryRecord& t) {
  t.Regulator1.SettingsBusy = false;
  t.Regulator1.AuxStatus = false;
  t.Regulator2 = RegulatorState{.Model = t.Regulator2.Model};
}

void ApplyLegacyMessage(const LegacyMessage& m, Timestamp now, TelemetryRecord& t, LastHeard& heard) {
  const std::uint8_t node = m[0], type = m[1], subtype = m[2], d1 = m[3], d2 = m[4];
  // The checks are separate ifs, not a chain, so one message can match several rules; e.g. node 13
  // with type 5 and subtype 1 sets both the FRS fields and the side.
  if (node == kAlternatorCurrentNode && subtype == 1) {
    t.Regulator1.AlternatorCurrent = std::int32_t{d1 & 3} * 256 + d2;
    heard.AlternatorCurrent = now;
  }
  if (node == kAlternatorTemperatureNode && subtype == 1) {
    t.Regulator1.AlternatorTemperature = std::int32_t{d1} - d2;
    heard.AlternatorTemperature = now;
  }
  if (node == kBatteryTemperatureNode && subtype == 1) {
    t.BatteryTemperature = std::int32_t{d1} - d2;
    heard.BatteryTemperature = now;
  }
  if (node == kBatteryVoltageNode && subtype == 1) {
    t.BatteryVoltage = DecodePair(d1, d2);
    heard.BatteryVoltage = now;
  }
  if (node == kBatteryCurrentNode && subtype == 1) {
    // Battery current is sign and magnitude: bit 7 of D1 is the sign, its low three bits and D2 an
    // 11-bit magnitude; e.g. D1 0x81, D2 0x2C gives -(256 + 44) = -300.
    const std::int32_t magnitude = std::int32_t{d1 & 7} * 256 + d2;
    t.BatteryCurrent = Bit(d1, 7) ? -magnitude : magnitude;
    heard.BatteryCurrent = now;
  }
  if (node == kFieldReductionNode && subtype == 1) {
    // Field reduction records no heard time, so these fields get no freshness flag.
    t.FRSActive = d1 != 0;
    t.FRSValue = d2;
  }
  if (node == kBatteryManagementNode && subtype == 3) {
    t.BMSSOC = d1;
    t.BMSStatus = d2;
    heard.BatteryManagementSystem = now;
  }
  if (type == kSideType) {
    t.Regulator1.Side = subtype;
    t.SlaveField = std::int32_t{d1 & 3} * 256 + d2;
  }
  if (type == kTachCompType && (subtype == 3 || subtype == 4)) t.Regulator1.TachComp = DecodePair(d1, d2);
  if (IsLegacyRegulatorNode(node) && type == kStatusType) {
    heard.RegulatorStatus = now;
    t.Regulator1.Model = ModelOfNode(node);
    ApplyRegulatorStatus(subtype, d1, d2, t);
  }
}

void RefreshLegacyFreshness(const LastHeard& heard, Timestamp now, TelemetryRecord& t) {
  t.Regulator1.Connected = IsFresh(heard.RegulatorStatus, now);
  t.Regulator1.AlternatorTemperatureValid = IsFresh(heard.AlternatorTemperature, now);
  t.Regulator1.AlternatorCurrentValid = IsFresh(heard.AlternatorCurrent, now);
  t.BatteryTemperatureValid = IsFresh(heard.BatteryTemperature, now);
  t.BatteryVoltageValid = IsFresh(heard.BatteryVoltage, now);
  t.BatteryCurrentValid = IsFresh(heard.BatteryCurrent, now);
  t.BMSValid = IsFresh(heard.BatteryManagementSystem, now);
}

}  // namespace korva
