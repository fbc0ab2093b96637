#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "link/port_lookup.h"

namespace korva {

// The rfcomm TTYs bound to Bluetooth devices, presented as the Bluetooth device branch of a key tree:
// one key per TTY, whose "Address" holds the device's address without separators and whose "PortName"
// is the TTY's device node. The keys on the way down to the branch exist, with no values.
class SysfsPortTree final : public KeyTree {
 public:
  // Roots from KORVA_TAV_SYSFS_ROOT and KORVA_TAV_DEV_ROOT, /sys and /dev when they are unset.
  SysfsPortTree();
  SysfsPortTree(const std::filesystem::path& sysfsRoot, std::filesystem::path devRoot);

  std::optional<RegistryKey> OpenKey(const std::string& path) override;

 private:
  RegistryKey BranchKey() const;
  std::optional<RegistryKey> TtyKey(const std::string& name) const;
  // The address of each bound TTY, by TTY name.
  std::map<std::string, std::string> BoundTtys() const;

  std::filesystem::path ttyClass_;
  std::filesystem::path devRoot_;
};

}  // namespace korva
