#include "link/discovery.h"

namespace korva {

LinkKind LinkKindFor(DiscoveryResult result) {
  switch (result) {
    case DiscoveryResult::LegacyUsb:
      return LinkKind::LegacyUsb;
    case DiscoveryResult::VaruUsb:
      return LinkKind::VaruUsb;
    case DiscoveryResult::BluetoothPort:
      return LinkKind::Bluetooth;
    case DiscoveryResult::NoDevice:
    case DiscoveryResult::NoBluetooth:
    case DiscoveryResult::NotPaired:
    case DiscoveryResult::PortOpenFailed:
      break;
  }
  return LinkKind::None;
}

DiscoveryResult Discovery::DiscoverLinkora() {
  hidLink_.HidClose();
  serialLink_.CloseSerialPort();
  switch (SearchUsb()) {
    case UsbOutcome::Legacy:
      return DiscoveryResult::LegacyUsb;
    case UsbOutcome::Varu:
      return DiscoveryResult::VaruUsb;
    case UsbOutcome::Failed:
      return DiscoveryResult::NoDevice;
    case UsbOutcome::NoMatch:
      break;
  }
  if (!bluetoothAllowed_) return DiscoveryResult::NoDevice;
  return SearchBluetooth();
}

DiscoveryResult Discovery::SearchBluetooth() {
  std::string address;
  switch (FindBluetoothLinkora(bluetooth_.Radios, address, bluetoothSupportInfo_)) {
    case BluetoothSearchResult::NoRadio:
      return GiveUpBluetooth(DiscoveryResult::NoBluetooth, kNoBluetoothMessage);
    case BluetoothSearchResult::NotFound:
      return GiveUpBluetooth(DiscoveryResult::NotPaired, kNotPairedMessage);
    case BluetoothSearchResult::Found:
      break;
  }
  // A paired device without a bound port is looked for again at the next discovery, silently.
  std::string portName;
  if (!FindBluetoothPortName(bluetooth_.Ports, address, portName)) return DiscoveryResult::NoDevice;
  if (serialLink_.OpenSerialPort(portName)) return DiscoveryResult::BluetoothPort;
  return GiveUpBluetooth(DiscoveryResult::PortOpenFailed, kPortOpenFailedMessage + bluetoothSupportInfo_ +
                                                              "\r\r" + serialLink_.SerialPortStatusText());
}

// Each of these failures is reported once: from now on only USB is searched until the program restarts.
DiscoveryResult Discovery::GiveUpBluetooth(DiscoveryResult result, const std::string& message) {
  bluetoothAllowed_ = false;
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
    if (attributes && attributes->VendorId == kLinkoraVendorId &&
        attributes->ProductId == kLinkoraProductId) {
      hidLink_.Adopt(std::move(device));
      // A matching device that fails to identify ends the search; it stays open until the next discovery.
      return Identify();
    }
  }
  return UsbOutcome::NoMatch;
}

Discovery::UsbOutcome Discovery::Identify() {
  const std::optional<VaruStatus> status = hidLink_.VaruReadStatus();
  if (!status) return UsbOutcome::Failed;
  return status->Identification == kVaruIdentification ? UsbOutcome::Varu : UsbOutcome::Legacy;
}

}  // namespace korva
