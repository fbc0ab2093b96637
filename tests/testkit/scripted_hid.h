#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/hid_device.h"
#include "link/linkora_device.h"
#include "platform/virtual_clock.h"

namespace korva::testkit {

// What a scripted device was asked and will answer; shared with the test after the device is handed over.
struct HidScript {
  std::optional<HidAttributes> attributes = HidAttributes{kLinkoraVendorId, kLinkoraProductId, 1};
  std::string openError;  // when set, every open fails with this reason
  int opens = 0;
  std::deque<std::optional<HidReport>> answers;  // nullopt: no input report arrives
  bool writesFail = false;
  // Unplugged, the device fails every write and read at once, as an open handle to a gone device does.
  bool unplugged = false;
  // When set, a read that gets no report holds for its whole time limit on this clock.
  VirtualClock* readClock = nullptr;
  std::vector<HidReport> written;
  int reads = 0;
  bool closed = false;

  // Queues an input report whose payload (after the report id) starts with `payload`.
  void Answer(std::initializer_list<std::uint8_t> payload) {
    HidReport report{};
    std::copy(payload.begin(), payload.end(), report.begin() + 1);
    answers.push_back(report);
  }
};

class ScriptedHidDevice final : public HidDevice {
 public:
  explicit ScriptedHidDevice(std::shared_ptr<HidScript> script) : script_(std::move(script)) {}
  ~ScriptedHidDevice() override { script_->closed = true; }

  std::optional<HidAttributes> Attributes() override { return script_->attributes; }
  bool Write(const HidReport& report) override {
    script_->written.push_back(report);
    return !script_->writesFail && !script_->unplugged;
  }
  bool Read(HidReport& report, std::chrono::milliseconds timeLimit) override {
    ++script_->reads;
    if (script_->unplugged) return false;
    if (script_->answers.empty() || !script_->answers.front()) {
      if (!script_->answers.empty()) script_->answers.pop_front();
      if (script_->readClock != nullptr) script_->readClock->Advance(timeLimit);
      return false;
    }
    report = *script_->answers.front();
    script_->answers.pop_front();
    return true;
  }

 private:
  std::shared_ptr<HidScript> script_;
};

// A bus of scripted devices by path, in enumeration order. Each is listed with the ids it was added with,
// which its attributes repeat unless the test changes them.
class ScriptedHidBackend final : public HidBackend {
 public:
  std::shared_ptr<HidScript> Add(const std::string& path, std::uint16_t vendorId = kLinkoraVendorId,
                                 std::uint16_t productId = kLinkoraProductId) {
    auto script = std::make_shared<HidScript>();
    script->attributes = HidAttributes{vendorId, productId, 1};
    devices_.push_back({path, vendorId, productId});
    scripts_[path] = script;
    return script;
  }
  // The device leaves the bus: it is listed and opened no more, and its open handles fail.
  void Unplug(const std::string& path) {
    std::erase_if(devices_, [&path](const HidDeviceInfo& device) { return device.Path == path; });
    const auto found = scripts_.find(path);
    if (found == scripts_.end()) return;
    found->second->unplugged = true;
    scripts_.erase(found);
  }
  void FailEnumeration() { enumerationFails_ = true; }
  int Opens() const { return opens_; }
  int Enumerations() const { return enumerations_; }

  std::optional<std::vector<HidDeviceInfo>> EnumerateDevices() override {
    ++enumerations_;
    if (enumerationFails_) return std::nullopt;
    return devices_;
  }
  HidOpenOutcome Open(const std::string& path) override {
    ++opens_;
    const auto found = scripts_.find(path);
    if (found == scripts_.end()) return {nullptr, "No such file or directory"};
    HidScript& script = *found->second;
    ++script.opens;
    if (!script.openError.empty()) return {nullptr, script.openError};
    return {std::make_unique<ScriptedHidDevice>(found->second), {}};
  }

 private:
  std::vector<HidDeviceInfo> devices_;
  std::map<std::string, std::shared_ptr<HidScript>> scripts_;
  bool enumerationFails_ = false;
  int opens_ = 0;
  int enumerations_ = 0;
};

}  // namespace korva::testkit
