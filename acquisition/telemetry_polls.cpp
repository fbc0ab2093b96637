#include "acquisition/telemetry_polls.h"

#include "protocol/telemetry_frame.h"

namespace korva {
namespace {

constexpr std::uint8_t kTelemetryReplyKind = 0;

TelemetryFrame FrameOf(const VaruBlock& block) {
  static_assert(kVaruBlockSize == kTelemetryFrameSize + 1);
  return TelemetryFrame{block.data() + 1, kTelemetryFrameSize};
}

}  // namespace

bool TelemetryPolls::PollVaruUsb() {
  telemetry_.Regulator1.Connected = false;
  telemetry_.Regulator2.Connected = false;
  const std::optional<VaruStatus> status = hidLink_.VaruReadStatus();
  if (!status) return false;
  // A failed block exchange on a live handle leaves an all-zero block, which decodes like any frame.
  const VaruBlock block = hidLink_.VaruReadBlock().value_or(VaruBlock{});
  if (block[0] == kTelemetryReplyKind) DecodeTelemetryFrame(FrameOf(block), telemetry_);
  return status->LinkKept();
}

bool TelemetryPolls::PollLegacyUsb() {
  telemetry_.Regulator1.Connected = false;
  const std::optional<BusMessage> message = hidLink_.LegacyReadMessage();
  if (!message) return false;
  ClearForLegacyMessage(telemetry_);
  const Timestamp now = clock_.Now();
  ApplyLegacyMessage(*message, now, telemetry_, lastHeard_);
  RefreshLegacyFreshness(lastHeard_, now, telemetry_);
  return true;
}

bool TelemetryPolls::PollBluetooth() {
  const std::optional<VaruBlock> block = serialLink_.PollSerialPort();
  if (!block) {
    telemetry_.Regulator1.Connected = false;
    telemetry_.Regulator2.Connected = false;
    serialLink_.CloseSerialPort();
    return false;
  }
  DecodeTelemetryFrame(FrameOf(*block), telemetry_);
  return true;
}

}  // namespace korva
