#include "link/discovery.h"

namespace korva {
namespace {

bool IsLinkora(std::uint16_t vendorId, std::uint16_t productId) {
  return vendorId == kLinkoraVendorId && productId == kLinkoraProductId;
}

}  // namespace

std::string HidOpenRefusedMessage(const std::string& path, const std::string& reason) {
  return "A KORVA Linkora is plugged in but this user may not open it (" + path + ": " + reason +
         ").\rInstall the udev rule shipped in packaging/70-linkora.rules (see README), then plug the "
         "Linkora in again.";
}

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
  const UsbOutcome usb = SearchUsb();
  if (usb != UsbOutcome::Refused) refusedSince_.reset();
  switch (usb) {
    case UsbOutcome::Legacy:
      return DiscoveryResult::LegacyUsb;
    case UsbOutcome::Varu:
      return DiscoveryResult::VaruUsb;
    case UsbOutcome::Failed:
    case UsbOutcome::Refused:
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

// Only the devices listed with the Linkora's ids are opened; their attributes are checked once open.
Discovery::UsbOutcome Discovery::SearchUsb() {
  const auto devices = hidBackend_.EnumerateDevices();
  if (!devices) return UsbOutcome::Failed;
  std::optional<HidRefusal> refusal;
  for (const HidDeviceInfo& candidate : *devices) {
    if (!IsLinkora(candidate.VendorId, candidate.ProductId)) continue;
    HidOpenOutcome opened = hidBackend_.Open(candidate.Path);
    if (!opened.Device) {
      if (!refusal) refusal = HidRefusal{candidate.Path, opened.ErrorText};
      continue;
    }
    const auto attributes = opened.Device->Attributes();
    if (attributes && IsLinkora(attributes->VendorId, attributes->ProductId)) {
      hidLink_.Adopt(std::move(opened.Device));
      // A matching device that fails to identify ends the search; it stays open until the next discovery.
      return Identify();
    }
  }
  if (!refusal) return UsbOutcome::NoMatch;
  TellOfRefusal(*refusal);
  return UsbOutcome::Refused;
}

// udev grants access to a new node a moment after it appears: a Linkora that cannot be opened only
// then is no reason to send the user to install the rule.
void Discovery::TellOfRefusal(const HidRefusal& refusal) {
  if (!refusedSince_) refusedSince_ = clock_.Now();
  if (refusalTold_ || clock_.Now() - *refusedSince_ < kHidOpenRefusalGrace) return;
  refusalTold_ = true;
  notifier_.ShowError(HidOpenRefusedMessage(refusal.Path, refusal.Reason));
}

Discovery::UsbOutcome Discovery::Identify() {
  const std::optional<VaruStatus> status = hidLink_.VaruReadStatus();
  if (!status) return UsbOutcome::Failed;
  return status->Identification == kVaruIdentification ? UsbOutcome::Varu : UsbOutcome::Legacy;
}

}  // namespace korva
