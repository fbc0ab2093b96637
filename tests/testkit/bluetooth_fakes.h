#pragma once

#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "link/bluetooth_lookup.h"
#include "link/port_lookup.h"
#include "link/serial_port_opener.h"
#include "tests/testkit/recording_notifier.h"
#include "tests/testkit/scripted_serial.h"

namespace korva::testkit {

// Radios with the devices they were given, or no answer at all, as from a BlueZ that is starting;
// counts how often they were asked.
class ListedRadios final : public BluetoothRadios {
 public:
  explicit ListedRadios(std::vector<BluetoothRadio> radios = {}) : radios_(std::move(radios)) {}
  std::optional<std::vector<BluetoothRadio>> Radios() override {
    ++asked;
    if (!answers) return std::nullopt;
    return radios_;
  }
  int asked = 0;
  bool answers = true;

 private:
  std::vector<BluetoothRadio> radios_;
};

// A key named among its parent's subkeys but never added cannot be opened; a vanishing key opens once,
// as a port that is unbound while the search runs.
class MemoryKeyTree final : public KeyTree {
 public:
  void Add(const std::string& path, RegistryKey key) { keys_[path] = std::move(key); }
  void AddVanishing(const std::string& path, RegistryKey key) {
    Add(path, std::move(key));
    vanishing_.insert(path);
  }

  std::optional<RegistryKey> OpenKey(const std::string& path) override {
    const auto key = keys_.find(path);
    if (key == keys_.end()) return std::nullopt;
    RegistryKey opened = key->second;
    if (vanishing_.contains(path)) keys_.erase(key);
    return opened;
  }

 private:
  std::map<std::string, RegistryKey> keys_;
  std::set<std::string> vanishing_;
};

// Opens every path onto the same scripted line, or fails with the error it was given.
class ScriptedSerialOpener final : public SerialPortOpener {
 public:
  SerialOpenOutcome Open(const std::string& path) override {
    if (hold.valid()) hold.wait();
    opened.push_back(path);
    if (errorCode != 0) return {nullptr, errorCode, errorText};
    return {std::make_unique<ScriptedSerialPort>(line), 0, {}};
  }

  std::shared_ptr<LineScript> line = std::make_shared<LineScript>();
  int errorCode = 0;
  std::string errorText;
  std::vector<std::string> opened;
  // While set and not yet ready, an open hangs as on a device that does not answer.
  std::shared_future<void> hold;
};

// The Linkora Varu as a radio remembers it once paired.
inline const BluetoothDeviceInfo kPairedLinkora{.Name = kLinkoraBluetoothName,
                                                .Address = {0x56, 0x34, 0x12, 0xEF, 0xCD, 0xAB},
                                                .ClassOfDevice = 7936,
                                                .Connected = false,
                                                .Remembered = true,
                                                .Authenticated = true};

// The paired Linkora Varu's rfcomm port, bound at "/dev/rfcomm0".
inline void BindLinkoraPort(MemoryKeyTree& ports) {
  ports.Add(kBluetoothDeviceBranch, RegistryKey{{}, {"rfcomm0"}});
  ports.Add(std::string(kBluetoothDeviceBranch) + "\\rfcomm0",
            RegistryKey{{{"Address", RegistryValue::Kind::String, "abcdef123456"},
                         {"PortName", RegistryValue::Kind::String, "/dev/rfcomm0"}},
                        {}});
}

}  // namespace korva::testkit
