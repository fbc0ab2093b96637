/*
 * Decodes the 40-byte telemetry frame into the telemetry record by fixed byte positions. The frame
 * holds a status byte of connection bits, the system values, two 13-byte regulator blocks decoded
 * by one routine, then the FRS, validity and model bytes. Small helpers extract single bits,
 * big-endian 16-bit words and 10-bit values, so every position is read the same way.
 */
#include "protocol/telemetry_frame.h"

namespace korva {
namespace {

bool Bit(std::uint8_t byte, int bit) { return (byte >> bit) & 1; }

// Big-endian: Word(0x01, 0x2C) = 256 + 44 = 300.
std::int32_t Word(std::uint8_t high, std::uint8_t low) { return std::int32_t{high} * 256 + low; }

// Keeps the low two bits of the high byte, giving a range of 0..1023.
std::int32_t TenBits(std::uint8_t high, std::uint8_t low) { return Word(high & 3, low); }

void DecodeFrameModel(std::uint8_t code, RegulatorModel& model) {
  // The frame numbers the models in the reverse order of RegulatorModel.
  switch (code & 3) {
    case 0:
      model = RegulatorModel::ZENA;
      break;
    case 1:
      model = RegulatorModel::VSX;
      break;
    case 2:
      model = RegulatorModel::KTR;
      break;
    default:
      break;
  }
}

void DecodeStageAndFlags(std::uint8_t byte, RegulatorState& r) {
  r.ChargingStage = byte & 3;
  r.Ignition = Bit(byte, 2);
  r.WarningFault = Bit(byte, 3);
  r.CriticalFault = Bit(byte, 4);
  r.SettingsFault = Bit(byte, 5);
  r.KTRMode = Bit(byte, 6);
  r.SlaveMode = Bit(byte, 7);
}

// Both regulators use the same 13-byte layout: F[10..22] for #1 and F[23..35] for #2.
void DecodeRegulatorBlock(const std::uint8_t* b, RegulatorState& r) {
  r.Voltage = DecodePair(b[0], b[1]);
  r.Temperature = DecodeFrameTemperature(b[2]);
  r.AlternatorTemperature = DecodeFrameTemperature(b[3]);
  // The top two bits of b[4] give the side, and its low two bits are the top of the 10-bit
  // current.
  r.Side = b[4] >> 6;
  r.AlternatorCurrent = TenBits(b[4], b[5]);
  DecodeStageAndFlags(b[6], r);
  r.MeasuredField = DecodeFieldPercent(b[7]);
  r.SOC = b[8];
  r.RPMFault = Bit(b[9], 7);
  // Bit 7 of b[9] is the fault flag, so the speed uses only its low seven bits, up to 32767.
  r.EngineRPM = Word(b[9] & 127, b[10]);
  r.TachComp = DecodePair(b[11], b[12]);
}

}  // namespace

float DecodePair(std::uint8_t whole, std::uint8_t hundredths) {
  // Computed in long double and rounded once to float: (14, 40) gives 14.4.
  return static_cast<float>(static_cast<long double>(whole) + static_cast<long double>(hundredths) / 100.0L);
}

void DecodeTelemetryFrame(TelemetryFrame f, TelemetryRecord& t) {
  t.Regulator1.Connected = Bit(f[0], 0);
  t.Regulator2.Connected = Bit(f[0], 2);
  t.Regulator1.SettingsBusy = Bit(f[0], 4);
  t.Regulator1.AuxStatus = Bit(f[0], 5);
  t.Regulator2.SettingsBusy = Bit(f[0], 6);
  t.Regulator2.AuxStatus = Bit(f[0], 7);
  t.SlaveField = Word(f[1], f[2]);
  t.BatteryVoltage = DecodePair(f[3], f[4]);
  t.BatteryTemperature = DecodeFrameTemperature(f[5]);
  t.BMSStatus = f[6];
  t.BMSSOC = f[7];
  const std::int32_t batteryMagnitude = TenBits(f[8], f[9]);
  // Sign and magnitude: bit 7 of f[8] marks the current as negative.
  t.BatteryCurrent = Bit(f[8], 7) ? -batteryMagnitude : batteryMagnitude;
  DecodeRegulatorBlock(&f[10], t.Regulator1);
  DecodeRegulatorBlock(&f[23], t.Regulator2);
  t.FRSValue = f[36] & 127;
  t.FRSActive = Bit(f[36], 7);
  // A set bit in f[37] marks a value as not valid, hence the negation.
  t.BatteryTemperatureValid = !Bit(f[37], 7);
  t.BatteryVoltageValid = !Bit(f[37], 6);
  t.BatteryCurrentValid = !Bit(f[37], 5);
  t.BMSValid = !Bit(f[37], 4);
  t.Regulator1.AlternatorTemperatureValid = !Bit(f[37], 3);
  t.Regulator1.AlternatorCurrentValid = !Bit(f[37], 2);
  t.Regulator2.AlternatorTemperatureValid = !Bit(f[37], 1);
  t.Regulator2.AlternatorCurrentValid = !Bit(f[37], 0);
  DecodeFrameModel(f[38], t.Regulator1.Model);
  // The low nibble of f[38] holds regulator 1's model code, and bits 4..5 hold regulator 2's.
  DecodeFrameModel(f[38] >> 4, t.Regulator2.Model);
}

}  // namespace korva
