#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korva {

// Report id 0, then the 42 payload bytes, in both directions.
inline constexpr std::size_t kHidReportSize = 43;
using HidReport = std::array<std::uint8_t, kHidReportSize>;

struct HidAttributes {
  std::uint16_t VendorId = 0;
  std::uint16_t ProductId = 0;
  std::uint16_t VersionNumber = 0;
};

// One open HID device: the operating-system seam of the HID transport.
class HidDevice {
 public:
  virtual ~HidDevice() = default;
  virtual std::optional<HidAttributes> Attributes() = 0;
  virtual bool Write(const HidReport& report) = 0;
  // Reads one input report into `report` (byte 0 is the report id); false when none arrived in time.
  virtual bool Read(HidReport& report, std::chrono::milliseconds timeLimit) = 0;
};

// Enumeration and opening of HID devices.
class HidBackend {
 public:
  virtual ~HidBackend() = default;
  // The device paths of the present HID interfaces; nothing when the list cannot be obtained.
  virtual std::optional<std::vector<std::string>> EnumerateDevicePaths() = 0;
  // Null when the device cannot be opened.
  virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
};

}  // namespace korva
