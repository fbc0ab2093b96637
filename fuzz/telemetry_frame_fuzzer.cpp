// Telemetry frames as the Linkora Varu sends them, one after another into the same record: whatever the
// bytes, every decoded value stays inside what its field can carry.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_check.h"
#include "protocol/telemetry_frame.h"

namespace {

using korva::RegulatorModel;
using korva::RegulatorState;

bool KnownModel(RegulatorModel model) {
  return model == RegulatorModel::KTR || model == RegulatorModel::VSX || model == RegulatorModel::ZENA;
}

// Bounds every regulator must keep; both regulators are checked after each frame, because a field
// one frame leaves alone must still hold a value from an earlier frame that is in range.
void CheckRegulator(const RegulatorState& r) {
  FUZZ_CHECK(KnownModel(r.Model));
  FUZZ_CHECK(r.Voltage >= 0 && r.Voltage <= 257.56f);
  FUZZ_CHECK(r.Temperature >= -50 && r.Temperature <= 205);
  FUZZ_CHECK(r.AlternatorTemperature >= -50 && r.AlternatorTemperature <= 205);
  FUZZ_CHECK(r.MeasuredField >= 0 && r.MeasuredField <= 101);
  FUZZ_CHECK(r.AlternatorCurrent >= 0 && r.AlternatorCurrent <= 1023);
  FUZZ_CHECK(r.ChargingStage >= 0 && r.ChargingStage <= 3);
  FUZZ_CHECK(r.Side >= 0 && r.Side <= 3);
  FUZZ_CHECK(r.EngineRPM >= 0 && r.EngineRPM <= 32767);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One record takes every frame in turn, so each check also covers what earlier frames left in
  // it.
  korva::TelemetryRecord record;
  const std::span bytes{data, size};
  // Only whole frames are decoded: an input two and a half frames long gives two decodes, and the
  // trailing half frame is ignored.
  for (std::size_t at = 0; at + korva::kTelemetryFrameSize <= size; at += korva::kTelemetryFrameSize) {
    korva::DecodeTelemetryFrame(bytes.subspan(at).first<korva::kTelemetryFrameSize>(), record);
    CheckRegulator(record.Regulator1);
    CheckRegulator(record.Regulator2);
    FUZZ_CHECK(record.BatteryCurrent >= -1023 && record.BatteryCurrent <= 1023);
    FUZZ_CHECK(record.BatteryTemperature >= -50 && record.BatteryTemperature <= 205);
    FUZZ_CHECK(record.FRSValue >= 0 && record.FRSValue <= 127);
    const std::int64_t load = korva::LoadCurrent(record);
    // The bound of 3 × 1023 is three times the largest magnitude the current fields checked above
    // may carry.
    FUZZ_CHECK(load >= -3 * 1023 && load <= 3 * 1023);
  }
  return 0;
}
