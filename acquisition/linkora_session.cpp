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

void LinkoraSession::Close() {
  hid_.HidClose();
  serial_.CloseSerialPort();
  link_ = LinkKind::None;
}

}  // namespace korva
