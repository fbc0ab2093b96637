#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korva {

inline constexpr const char* kLinkoraBluetoothName = "KORVA Linkora +";

// A device the system remembers, as one of its Bluetooth radios reports it.
struct BluetoothDeviceInfo {
  // Whatever follows a null character is not part of the name, as in the system's fixed-size record.
  std::string Name;
  // Byte 0 is the least significant, as the address is sent over the air.
  std::array<std::uint8_t, 6> Address{};
  std::uint32_t ClassOfDevice = 0;
  bool Connected = false;
  bool Remembered = false;
  bool Authenticated = false;
};

struct BluetoothRadio {
  std::vector<BluetoothDeviceInfo> RememberedDevices;
};

// The computer's Bluetooth radios and the devices each remembers: the operating-system seam of the
// Bluetooth lookup. No radios when the computer has no Bluetooth; nothing at all when the system did
// not answer in time, which says nothing about the radios.
class BluetoothRadios {
 public:
  virtual ~BluetoothRadios() = default;
  virtual std::optional<std::vector<BluetoothRadio>> Radios() = 0;
};

// NoAnswer: the system did not say whether there are radios; ask again later.
enum class BluetoothSearchResult : std::uint8_t { NoRadio = 0, NotFound = 1, Found = 2, NoAnswer = 3 };

// Twelve upper-case hexadecimal digits, most significant byte first: "ABCDEF123456".
std::string AddressText(const std::array<std::uint8_t, 6>& address);

// Looks through every radio's remembered devices for the Linkora Varu by its exact name; the last
// match wins. Sets the address text (empty unless found) and the support text that describes the search.
// NoAnswer when the radios could not be listed in time.
BluetoothSearchResult FindBluetoothLinkora(BluetoothRadios& radios, std::string& addressText,
                                           std::string& supportInfo);

}  // namespace korva
