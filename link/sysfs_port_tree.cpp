/*
 * Serves the rfcomm TTYs under the sysfs tty class as a read-only key tree. OpenKey sends the
 * branch path to BranchKey, paths below it to TtyKey, and paths above it to KeyAboveBranch. Both
 * branch and TTY keys rescan the directory on each call, so nothing is cached between lookups.
 */
#include "link/sysfs_port_tree.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string_view>
#include <system_error>

namespace korva {
namespace {

std::filesystem::path RootFromEnvironment(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  // An empty variable falls back just like an unset one.
  return value != nullptr && *value != '\0' ? value : fallback;
}

// The kernel writes the address as "ab:cd:ef:12:34:56\n"; the search looks for it without separators.
std::optional<std::string> ReadAddress(const std::filesystem::path& file) {
  std::ifstream stream(file);
  if (!stream) return std::nullopt;
  std::string address;
  for (char c; stream.get(c);) {
    // A file that opens but holds only separators yields an empty address rather than nullopt.
    if (c != ':' && std::isspace(static_cast<unsigned char>(c)) == 0) address += c;
  }
  return address;
}

std::optional<RegistryKey> KeyAboveBranch(const std::string& path) {
  const std::string_view branch = kBluetoothDeviceBranch;
  // For a branch of "A\B\C", the path "A" yields a key whose one subkey is "B"; "A\B" yields "C".
  if (!branch.starts_with(path + '\\')) return std::nullopt;
  const std::string_view below = branch.substr(path.size() + 1);
  return RegistryKey{{}, {std::string(below.substr(0, below.find('\\')))}};
}

}  // namespace

SysfsPortTree::SysfsPortTree()
    : SysfsPortTree(RootFromEnvironment("KORVA_TAV_SYSFS_ROOT", "/sys"),
                    RootFromEnvironment("KORVA_TAV_DEV_ROOT", "/dev")) {}

SysfsPortTree::SysfsPortTree(const std::filesystem::path& sysfsRoot, std::filesystem::path devRoot)
    : ttyClass_(sysfsRoot / "class" / "tty"), devRoot_(std::move(devRoot)) {}

std::optional<RegistryKey> SysfsPortTree::OpenKey(const std::string& path) {
  const std::string branch = kBluetoothDeviceBranch;
  if (path == branch) return BranchKey();
  // The rest after the branch is taken whole as a TTY name, so a deeper path matches no TTY and
  // gives nullopt.
  if (path.starts_with(branch + '\\')) return TtyKey(path.substr(branch.size() + 1));
  return KeyAboveBranch(path);
}

RegistryKey SysfsPortTree::BranchKey() const {
  RegistryKey key;
  for (const auto& [name, address] : BoundTtys()) key.SubkeyNames.push_back(name);
  return key;
}

std::optional<RegistryKey> SysfsPortTree::TtyKey(const std::string& name) const {
  const std::map<std::string, std::string> ttys = BoundTtys();
  const auto tty = ttys.find(name);
  if (tty == ttys.end()) return std::nullopt;
  return RegistryKey{{{"Address", RegistryValue::Kind::String, tty->second},
                      {"PortName", RegistryValue::Kind::String, (devRoot_ / name).string()}},
                     {}};
}

std::map<std::string, std::string> SysfsPortTree::BoundTtys() const {
  std::map<std::string, std::string> ttys;
  std::error_code error;
  // A failed open or step ends the scan quietly, leaving only the TTYs found so far.
  for (auto entry = std::filesystem::directory_iterator(ttyClass_, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with("rfcomm")) continue;
    // A TTY without a readable address file is left out.
    if (std::optional<std::string> address = ReadAddress(entry->path() / "address")) {
      ttys.emplace(name, std::move(*address));
    }
  }
  return ttys;
}

}  // namespace korva
