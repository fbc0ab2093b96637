#include "acquisition/linkora_session.h"

namespace korva {

DiscoveryResult LinkoraSession::Discover() {
  const DiscoveryResult result = discovery_.DiscoverLinkora();
  link_ = LinkKindFor(result);
  return result;
}

bool LinkoraSession::Poll() {
  bool linkKept = false;
  switch (link_) {
    case LinkKind::None:
    case LinkKind::Replay:
      return false;
    case LinkKind::LegacyUsb:
      linkKept = polls_.PollLegacyUsb();
      break;
    case LinkKind::VaruUsb:
      linkKept = polls_.PollVaruUsb();
      break;
    case LinkKind::Bluetooth:
      linkKept = polls_.PollBluetooth();
      break;
  }
  if (!linkKept) link_ = LinkKind::None;
  return true;
}

bool LinkoraSession::ReadRegulatorSettings(int regulator) {
  return TransferSettings({.ReadRequest1 = regulator == 1, .ReadRequest2 = regulator == 2});
}

bool LinkoraSession::WriteRegulatorSettings(int regulator) {
  return TransferSettings({.WriteRequest1 = regulator == 1, .WriteRequest2 = regulator == 2});
}

bool LinkoraSession::TransferSettings(const SettingsRequests& requests) {
  settings_.Request(requests);
  if (link_ == LinkKind::LegacyUsb) RunLegacyTransfer();
  if (link_ == LinkKind::VaruUsb) Poll();
  return settings_.Finish() && link_ != LinkKind::None;
}

// The legacy regulator sends its settings, and takes new ones, at its own pace: keep polling for up to
// 15 seconds, at the legacy link's rate, until the transfer is done or the link is lost.
void LinkoraSession::RunLegacyTransfer() {
  const auto start = time_.Now();
  do {
    Poll();
    if (link_ == LinkKind::None || settings_.Done()) return;
    time_.WaitSeconds(kLegacyTransferPollSeconds);
  } while (time_.Now() - start <= kLegacyTransferTime);
}

// Closed, the link is lost as in a poll: the record keeps nothing as measured, and values heard before
// count as stale once the link is found again.
void LinkoraSession::Close() {
  hid_.HidClose();
  serial_.CloseSerialPort();
  polls_.LoseLink();
  link_ = LinkKind::None;
}

}  // namespace korva
