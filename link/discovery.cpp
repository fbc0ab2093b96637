#include "link/discovery.h"

namespace korva {

DiscoveryResult Discovery::DiscoverLinkora() {
  hidLink_.HidClose();
  serialLink_.CloseSerialPort();
  switch (SearchUsb()) {
    case UsbOutcome::Legacy: return DiscoveryResult::LegacyUsb;
    case UsbOutcome::Varu: return DiscoveryResult::VaruUsb;
    case UsbOutcome::Failed:
    case UsbOutcome::NoMatch: break;
  }
  return DiscoveryResult::NoDevice;
}

Discovery::UsbOutcome Discovery::SearchUsb() {
  const auto paths = hidBackend_.EnumerateDevicePaths();
  if (!paths) return UsbOutcome::Failed;
  for (const std::string& path : *paths) {
    auto device = hidBackend_.Open(path);
    if (!device) continue;
    const auto attributes = device->Attributes();
    if (attributes && attributes->VendorId == kLinkoraVendorId && attributes->ProductId == kLinkoraProductId) {
      hidLink_.Adopt(std::move(device));
      // A matching device that fails to identify ends the search; it stays open until the next discovery.
      return Identify();
    }
  }
  return UsbOutcome::NoMatch;
}

Discovery::UsbOutcome Discovery::Identify() {
  hidLink_.HidRequest.fill(0);
  hidLink_.HidRequest[0] = kVaruStatusCommand;
  if (!hidLink_.HidExchange(hidLink_.HidRequest, hidLink_.HidResponse)) return UsbOutcome::Failed;
  return hidLink_.HidResponse[1] == kVaruIdentification ? UsbOutcome::Varu : UsbOutcome::Legacy;
}

}  // namespace korva
