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
  // A failed exchange, or a status answer that gives up the link, ends the poll: nothing else from this
  // device counts as measured until discovery finds it again.
  const std::optional<VaruStatus> status = hidLink_.VaruReadStatus();
  if (!status || !status->LinkKept()) return LoseLink();
  const std::optional<VaruBlock> block = hidLink_.VaruReadBlock();
  if (!block) return LoseLink();
  // A block that is no telemetry frame (a late settings page, or noise) says nothing of the charging
  // system: what the last frame said is no longer current.
  if ((*block)[0] == kTelemetryReplyKind) {
    DecodeTelemetryFrame(FrameOf(*block), telemetry_);
  } else {
    ClearValidity(telemetry_);
  }
  // The settings transfers ride on the poll, after its frame.
  if (!settings_.ServeVaruRequests()) return LoseLink();
  return true;
}

bool TelemetryPolls::PollLegacyUsb() {
  telemetry_.Regulator1.Connected = false;
  const std::optional<BusMessage> message = hidLink_.LegacyReadMessage();
  if (!message) return LoseLink();
  const Timestamp now = clock_.Now();
  if (!legacyBusHeard_ || *message != BusMessage{}) legacyBusHeard_ = now;
  // A Linkora Varu that gave up its link is taken for the legacy model at discovery, and answers the
  // legacy read with empty slots only: a link that carries nothing else for the freshness window is
  // looked for again.
  if (now - *legacyBusHeard_ >= kLegacyFreshnessWindow) return LoseLink();
  ClearForLegacyMessage(telemetry_);
  ApplyLegacyMessage(*message, now, telemetry_, lastHeard_);
  RefreshLegacyFreshness(lastHeard_, now, telemetry_);
  if (IsLegacySettingsMessage(*message) && !settings_.ServeLegacyMessage(*message)) return LoseLink();
  return true;
}

bool TelemetryPolls::PollBluetooth() {
  const std::optional<VaruBlock> block = serialLink_.PollSerialPort();
  if (!block) {
    serialLink_.CloseSerialPort();
    return LoseLink();
  }
  DecodeTelemetryFrame(FrameOf(*block), telemetry_);
  return true;
}

// Values heard before the loss stay in the record for what they are, but none of them is current any
// more, also not after the link comes back.
bool TelemetryPolls::LoseLink() {
  ClearValidity(telemetry_);
  lastHeard_ = {};
  legacyBusHeard_.reset();
  return false;
}

}  // namespace korva
