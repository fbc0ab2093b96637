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
  if (!bluetoothAllowed_ || !BluetoothDue()) return DiscoveryResult::NoDevice;
  return SearchBluetooth();
}

bool Discovery::BluetoothDue() const {
  return !nextBluetoothSearch_ || clock_.Now() >= *nextBluetoothSearch_;
}

DiscoveryResult Discovery::SearchBluetooth() {
  nextBluetoothSearch_.reset();
  std::string address;
  switch (FindBluetoothLinkora(bluetooth_.Radios, address, bluetoothSupportInfo_)) {
    case BluetoothSearchResult::NoRadio:
      return GiveUpBluetooth(DiscoveryResult::NoBluetooth, kNoBluetoothMessage);
    case BluetoothSearchResult::NotFound:
      return GiveUpBluetooth(DiscoveryResult::NotPaired, kNotPairedMessage);
    case BluetoothSearchResult::NoAnswer:
      // BlueZ is slow or starting: that is no reason to give Bluetooth up, nor to tell the user.
      SearchBluetoothAgainIn(kBluetoothSearchInterval);
      return DiscoveryResult::NoDevice;
    case BluetoothSearchResult::Found:
      break;
  }
  // A paired device without a bound port is looked for again later, silently.
  std::string portName;
  if (!FindBluetoothPortName(bluetooth_.Ports, address, portName)) {
    SearchBluetoothAgainIn(kBluetoothSearchInterval);
    return DiscoveryResult::NoDevice;
  }
  if (serialLink_.OpenSerialPort(portName)) return DiscoveryResult::BluetoothPort;
  // A Linkora Varu out of range comes back: an unattended log must go on once it does. The user hears
  // of the failure once.
  SearchBluetoothAgainIn(kPortOpenRetryInterval);
  if (portOpenFailureTold_) return DiscoveryResult::NoDevice;
  portOpenFailureTold_ = true;
  notifier_.ShowInformation(kPortOpenFailedMessage + bluetoothSupportInfo_ + "\r\r" +
                            serialLink_.SerialPortStatusText());
  return DiscoveryResult::PortOpenFailed;
}

// Spaced from the end of this search: a BlueZ that does not answer, or a port that does not open, has
// just held the thread for its whole time limit.
void Discovery::SearchBluetoothAgainIn(std::chrono::milliseconds interval) {
  nextBluetoothSearch_ = clock_.Now() + interval;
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
