// Legacy bus messages as the legacy poll applies them, each after a time step taken from the input:
// regulator #2 never appears, every value stays inside what its message can carry, and a value counts
// as measured exactly while its sender spoke less than ten seconds ago.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "protocol/legacy_message.h"

namespace {

using korva::LegacyMessage;
using korva::RegulatorModel;
using korva::TelemetryRecord;
using korva::Timestamp;

// The senders whose messages make a value fresh, told from the bytes here rather than by the decoder.
enum Sender : std::size_t {
  kRegulatorStatus,
  kAlternatorTemperature,
  kAlternatorCurrent,
  kBatteryTemperature,
  kBatteryVoltage,
  kBatteryCurrent,
  kBatteryManagement,
  kSenderCount,
};

std::optional<Sender> SenderOf(const LegacyMessage& m) {
  const bool regulatorNode = m[0] == 2 || m[0] == 3 || m[0] == 14;
  if (regulatorNode && m[1] == 1) return kRegulatorStatus;
  if (m[0] == 10 && m[2] == 1) return kAlternatorTemperature;
  if (m[0] == 11 && m[2] == 1) return kAlternatorCurrent;
  if (m[0] == 6 && m[2] == 1) return kBatteryTemperature;
  if (m[0] == 8 && m[2] == 1) return kBatteryVoltage;
  if (m[0] == 7 && m[2] == 1) return kBatteryCurrent;
  if (m[0] == 9 && m[2] == 3) return kBatteryManagement;
  return std::nullopt;
}

std::array<bool, kSenderCount> Validity(const TelemetryRecord& t) {
  return {t.Regulator1.Connected,
          t.Regulator1.AlternatorTemperatureValid,
          t.Regulator1.AlternatorCurrentValid,
          t.BatteryTemperatureValid,
          t.BatteryVoltageValid,
          t.BatteryCurrentValid,
          t.BMSValid};
}

bool KnownModel(RegulatorModel model) {
  return model == RegulatorModel::KTR || model == RegulatorModel::VSX || model == RegulatorModel::ZENA;
}

bool Within(std::int32_t value, std::int32_t low, std::int32_t high) { return value >= low && value <= high; }

// A pair of bytes reads at most 255 + 255/100.
bool PairRange(float value) { return value >= 0 && value <= 257.55f; }

// Legacy temperatures are the difference of two bytes and currents carry more bits than the frame's.
void CheckRanges(const TelemetryRecord& t) {
  const korva::RegulatorState& r = t.Regulator1;
  FUZZ_CHECK(KnownModel(r.Model));
  FUZZ_CHECK(PairRange(r.Voltage) && PairRange(r.TachComp) && PairRange(t.BatteryVoltage));
  FUZZ_CHECK(Within(r.Temperature, -255, 255) && Within(r.AlternatorTemperature, -255, 255));
  FUZZ_CHECK(Within(r.MeasuredField, 0, 101));
  FUZZ_CHECK(Within(r.AlternatorCurrent, 0, 1023));
  FUZZ_CHECK(Within(r.ChargingStage, 0, 3));
  FUZZ_CHECK(Within(r.Side, 0, 255) && Within(r.SOC, 0, 255));
  FUZZ_CHECK(Within(r.EngineRPM, 0, 32767));
  FUZZ_CHECK(Within(t.BatteryCurrent, -2047, 2047));
  FUZZ_CHECK(Within(t.BatteryTemperature, -255, 255));
  FUZZ_CHECK(Within(t.FRSValue, 0, 255) && Within(t.SlaveField, 0, 1023));
  FUZZ_CHECK(Within(t.BMSSOC, 0, 255) && Within(t.BMSStatus, 0, 255));
}

// The legacy poll's steps for one message that arrived.
void Poll(const LegacyMessage& m, Timestamp now, TelemetryRecord& t, korva::LastHeard& heard) {
  t.Regulator1.Connected = false;
  korva::ClearForLegacyMessage(t);
  korva::ApplyLegacyMessage(m, now, t, heard);
  korva::RefreshLegacyFreshness(heard, now, t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  TelemetryRecord t;
  korva::LastHeard heard;
  std::array<std::optional<Timestamp>, kSenderCount> spoke;
  Timestamp now{0};
  while (!input.Empty()) {
    now += Timestamp{input.Word()};
    LegacyMessage m;
    for (std::uint8_t& byte : m) byte = input.Byte();
    if (const std::optional<Sender> sender = SenderOf(m)) spoke[*sender] = now;
    Poll(m, now, t, heard);
    FUZZ_CHECK(t.Regulator2 == korva::RegulatorState{});
    FUZZ_CHECK(korva::IsLegacySettingsMessage(m) ==
               ((m[0] == 2 || m[0] == 3 || m[0] == 14) && m[1] == korva::kLegacySettingsType));
    const std::array<bool, kSenderCount> valid = Validity(t);
    for (std::size_t s = 0; s < kSenderCount; ++s)
      FUZZ_CHECK(valid[s] == (spoke[s] && now - *spoke[s] < korva::kLegacyFreshnessWindow));
    CheckRanges(t);
  }
  // Silence longer than the window leaves nothing measured, whatever came before.
  korva::RefreshLegacyFreshness(heard, now + korva::kLegacyFreshnessWindow, t);
  for (const bool valid : Validity(t)) FUZZ_CHECK(!valid);
  return 0;
}
