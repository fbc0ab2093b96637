#include "link/discovery.h"

namespace korva {

DiscoveryResult Discovery::DiscoverLinkora() {
  hidLink_.HidClose();
  serialLink_.CloseSerialPort();
  switch (SearchUsb()) {
    case UsbOutcome::Legacy: return DiscoveryResult::LegacyUsb;
    case UsbOutcome::Varu: return DiscoveryResult::VaruUsb;
    case UsbOutcome::Failed: return DiscoveryResult::NoDevice;
    case UsbOutcome::NoMatch: break;
  }
  if (!linkState_.BluetoothAllowed) return DiscoveryResult::NoDevice;
  return SearchBluetooth();
}

DiscoveryResult Discovery::SearchBluetooth() {
  std::string address;
  switch (FindBluetoothLinkora(bluetooth_.Radios, address, BluetoothSupportInfo)) {
    case BluetoothSearchResult::NoRadio: return GiveUpBluetooth(DiscoveryResult::NoBluetooth, kNoBluetoothMessage);
    case BluetoothSearchResult::NotFound: return GiveUpBluetooth(DiscoveryResult::NotPaired, kNotPairedMessage);
    case BluetoothSearchResult::Found: break;
  }
  // A paired device without a bound port is looked for again at the next discovery, silently.
  if (!FindBluetoothPortName(bluetooth_.Ports, address, serialLink_.BluetoothPortName)) return DiscoveryResult::NoDevice;
  if (serialLink_.OpenSerialPort()) return DiscoveryResult::BluetoothPort;
  return GiveUpBluetooth(DiscoveryResult::PortOpenFailed, kPortOpenFailedMessage + BluetoothSupportInfo + "\r\r" +
                                                               serialLink_.SerialPortStatusText);
}

// Each of these failures is reported once: from now on only USB is searched until the program restarts.
DiscoveryResult Discovery::GiveUpBluetooth(DiscoveryResult result, const std::string& message) {
  linkState_.BluetoothAllowed = false;
  notifier_.ShowInformation(message);
  return result;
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
