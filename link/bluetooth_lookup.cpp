/*
 * Searches the remembered devices of every Bluetooth radio for one named kLinkoraBluetoothName. It
 * reports the outcome, the device's address as hex text, and a support text whose lines are split
 * by carriage returns. The radios come through BluetoothRadios, so the search itself makes no
 * system calls.
 */
#include "link/bluetooth_lookup.h"

#include <string_view>

namespace korva {
namespace {

constexpr const char* kNoRadioText = "This PC is not Bluetooth capable";
constexpr const char* kNotFoundText = "Linkora Varu is not paired or discovered";

// The system hands the name over as a null-terminated buffer: whatever follows the first null is not
// part of it.
std::string_view NameBeforeNull(const std::string& name) {
  // find returns npos when there is no null, and substr then keeps the whole name.
  return std::string_view(name).substr(0, name.find('\0'));
}

const char* FlagText(bool flag) { return flag ? "True" : "False"; }

std::string SupportText(const BluetoothDeviceInfo& device, std::string_view name,
                        const std::string& addressText) {
  std::string text = "Support info for detected KORVA Linkora Varu:\rName=";
  text += name;
  text += "\rAddress=" + addressText;
  text += "\rClass=" + std::to_string(device.ClassOfDevice);
  text += std::string("\rConnected=") + FlagText(device.Connected);
  text += std::string("\rRemembered=") + FlagText(device.Remembered);
  text += std::string("\rPaired=") + FlagText(device.Authenticated);
  return text;
}

}  // namespace

std::string AddressText(const std::array<std::uint8_t, 6>& address) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string text;
  // Goes from the last byte to the first: bytes 0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB give
  // "ABCDEF123456".
  for (auto byte = address.rbegin(); byte != address.rend(); ++byte) {
    text += kHexDigits[*byte >> 4];
    text += kHexDigits[*byte & 0x0F];
  }
  return text;
}

BluetoothSearchResult FindBluetoothLinkora(BluetoothRadios& radios, std::string& addressText,
                                           std::string& supportInfo) {
  addressText.clear();
  // Both outputs are reset first, so nothing from an earlier search remains; NoAnswer and NoRadio
  // both leave the no-radio text.
  supportInfo = kNoRadioText;
  const std::optional<std::vector<BluetoothRadio>> found = radios.Radios();
  if (!found) return BluetoothSearchResult::NoAnswer;
  if (found->empty()) return BluetoothSearchResult::NoRadio;

  auto result = BluetoothSearchResult::NotFound;
  supportInfo = kNotFoundText;
  // No early exit: when several devices carry the name, the one enumerated last is reported.
  for (const BluetoothRadio& radio : *found) {
    for (const BluetoothDeviceInfo& device : radio.RememberedDevices) {
      const std::string_view name = NameBeforeNull(device.Name);
      if (name != kLinkoraBluetoothName) continue;
      result = BluetoothSearchResult::Found;
      addressText = AddressText(device.Address);
      supportInfo = SupportText(device, name, addressText);
    }
  }
  return result;
}

}  // namespace korva
