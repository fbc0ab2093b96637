#include "acquisition/telemetry_polls.h"

#include "protocol/telemetry_frame.h"

namespace korva {
namespace {

constexpr std::uint8_t kTelemetryReplyKind = 0;

template <std::size_t N>
TelemetryFrame FrameOf(const std::array<std::uint8_t, N>& block) {
  static_assert(N == kTelemetryFrameSize + 1);
  return TelemetryFrame{block.data() + 1, kTelemetryFrameSize};
}

}  // namespace

void TelemetryPolls::PollVaruUsb() {
  telemetry_.Regulator1.Connected = false;
  telemetry_.Regulator2.Connected = false;
  if (!hidLink_.VaruReadStatus()) return;
  hidLink_.VaruReadBlock();
  // A failed block exchange on a live handle leaves an all-zero block, which decodes like any frame.
  if (hidLink_.VaruRxBlock[0] == kTelemetryReplyKind) DecodeTelemetryFrame(FrameOf(hidLink_.VaruRxBlock), telemetry_);
}

void TelemetryPolls::PollLegacyUsb() {
  telemetry_.Regulator1.Connected = false;
  linkState_.LegacyUsbConnected = hidLink_.LegacyReadMessage();
  if (!linkState_.LegacyUsbConnected) return;
  ClearForLegacyMessage(telemetry_);
  const Timestamp now = clock_.Now();
  ApplyLegacyMessage(hidLink_.LegacyRxMessage, now, telemetry_, lastHeard_);
  RefreshLegacyFreshness(lastHeard_, now, telemetry_);
}

void TelemetryPolls::PollBluetooth() {
  if (!serialLink_.PollSerialPort()) {
    telemetry_.Regulator1.Connected = false;
    telemetry_.Regulator2.Connected = false;
    serialLink_.CloseSerialPort();
    return;
  }
  DecodeTelemetryFrame(FrameOf(serialLink_.BluetoothRxBlock), telemetry_);
}

}  // namespace korva
