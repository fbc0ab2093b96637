/*
 * Finds the serial port bound to a Bluetooth device by walking a KeyTree. SearchRegistry
 * recursively collects every key whose plain string values mention the address, comparing ASCII
 * letters without regard to case. FindBluetoothPortName then takes the first of those keys whose
 * text PortName value contains COM.
 */
#include "link/port_lookup.h"

#include <algorithm>

namespace korva {
namespace {

// Only a to z change: the registry's texts are byte strings in the system code page, whose other
// letters must stay as they are.
std::string UpperCaseAscii(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return upper;
}

bool IsText(const RegistryValue& value) {
  return value.Type == RegistryValue::Kind::String || value.Type == RegistryValue::Kind::ExpandableString;
}

std::string PortNameOf(KeyTree& tree, const std::string& keyPath) {
  const std::optional<RegistryKey> key = tree.OpenKey(keyPath);
  if (!key) return {};
  const auto value = std::find_if(key->Values.begin(), key->Values.end(),
                                  [](const RegistryValue& v) { return v.Name == "PortName"; });
  // A PortName that is missing or not text yields an empty name, which the COM test then rejects.
  return value != key->Values.end() && IsText(*value) ? value->Data : std::string();
}

}  // namespace

bool ContainsText(std::string_view needle, std::string_view haystack) {
  // Example: "com" is found in "COM3". An empty address never matches any key, because an empty
  // needle returns false here.
  return !needle.empty() && UpperCaseAscii(haystack).find(UpperCaseAscii(needle)) != std::string::npos;
}

void SearchRegistry(KeyTree& tree, const std::string& keyPath, std::string_view searchText,
                    std::vector<std::string>& found) {
  const std::optional<RegistryKey> key = tree.OpenKey(keyPath);
  if (!key) return;
  for (const RegistryValue& value : key->Values) {
    // Only plain String values are searched for the address; ExpandableString counts only when
    // reading PortName.
    if (value.Type == RegistryValue::Kind::String && ContainsText(searchText, value.Data)) {
      found.push_back(keyPath);
    }
  }
  for (const std::string& subkey : key->SubkeyNames)
    SearchRegistry(tree, keyPath + "\\" + subkey, searchText, found);
}

bool FindBluetoothPortName(KeyTree& tree, const std::string& addressText, std::string& portName) {
  std::vector<std::string> keyPaths;
  SearchRegistry(tree, kBluetoothDeviceBranch, addressText, keyPaths);
  for (const std::string& keyPath : keyPaths) {
    portName = PortNameOf(tree, keyPath);
    // "/dev/rfcomm0" upper-cased contains "COM" too, so Linux port names pass the same test.
    if (ContainsText("COM", portName)) return true;
  }
  // Cleared so that a rejected candidate's name is not handed back together with false.
  portName.clear();
  return false;
}

}  // namespace korva
