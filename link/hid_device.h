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

// One present HID interface as the system lists it, before anything is opened.
struct HidDeviceInfo {
  std::string Path;
  std::uint16_t VendorId = 0;
  std::uint16_t ProductId = 0;

  bool operator==(const HidDeviceInfo&) const = default;
};

// What opening a HID device came to: the open device, or the system's reason why it did not open.
struct HidOpenOutcome {
  std::unique_ptr<HidDevice> Device;
  std::string ErrorText;
};

// Enumeration and opening of HID devices.
class HidBackend {
 public:
  virtual ~HidBackend() = default;
  // The present HID interfaces with their ids; nothing when the list cannot be obtained.
  virtual std::optional<std::vector<HidDeviceInfo>> EnumerateDevices() = 0;
  virtual HidOpenOutcome Open(const std::string& path) = 0;
};

}  // namespace korva
