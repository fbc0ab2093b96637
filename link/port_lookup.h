#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korva {

struct RegistryValue {
  enum class Kind { String, ExpandableString, Other };
  std::string Name;
  Kind Type = Kind::String;
  std::string Data;
};

struct RegistryKey {
  std::vector<RegistryValue> Values;
  std::vector<std::string> SubkeyNames;
};

// A read-only tree of keys, each with named values and subkeys, addressed by backslash-separated paths:
// where the serial ports of Bluetooth devices are looked up.
class KeyTree {
 public:
  virtual ~KeyTree() = default;
  // Nothing when the key does not exist or cannot be read.
  virtual std::optional<RegistryKey> OpenKey(const std::string& path) = 0;
};

// The branch below which the serial ports of Bluetooth devices are listed.
inline constexpr const char* kBluetoothDeviceBranch = "SYSTEM\\CurrentControlSet\\Enum\\BTHENUM";

// Whether `needle` occurs in `haystack`, ignoring the case of ASCII letters; an empty needle never does.
bool ContainsText(std::string_view needle, std::string_view haystack);

// Appends, in pre-order, the path of every key of the subtree (its start included) once for each
// plain string value whose data contains `searchText`.
void SearchRegistry(KeyTree& tree, const std::string& keyPath, std::string_view searchText,
                    std::vector<std::string>& found);

// The serial port of the Bluetooth device with this address: the first key mentioning the address
// whose "PortName" names a COM (or rfcomm) port. False with an empty name when there is none.
bool FindBluetoothPortName(KeyTree& tree, const std::string& addressText, std::string& portName);

}  // namespace korva
