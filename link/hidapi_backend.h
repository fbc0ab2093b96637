/*
 * Wraps hidapi for enumeration and opening: construction initialises the library, destruction
 * releases it only if that worked, and copying is forbidden.
 */
#pragma once

#include "link/hid_device.h"

namespace korva {

// HID access through hidapi's hidraw backend.
class HidApiBackend final : public HidBackend {
 public:
  HidApiBackend();
  ~HidApiBackend() override;
  HidApiBackend(const HidApiBackend&) = delete;
  HidApiBackend& operator=(const HidApiBackend&) = delete;

  std::optional<std::vector<HidDeviceInfo>> EnumerateDevices() override;
  HidOpenOutcome Open(const std::string& path) override;

 private:
  bool initialised_ = false;
};

}  // namespace korva
