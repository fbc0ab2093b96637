#include "link/hidapi_backend.h"

#include <hidapi.h>
#include <unistd.h>

#include <QString>
#include <cerrno>
#include <system_error>

namespace korva {
namespace {

class HidApiDevice final : public HidDevice {
 public:
  explicit HidApiDevice(hid_device* handle) : handle_(handle) {}
  ~HidApiDevice() override { hid_close(handle_); }
  HidApiDevice(const HidApiDevice&) = delete;
  HidApiDevice& operator=(const HidApiDevice&) = delete;

  std::optional<HidAttributes> Attributes() override {
    const hid_device_info* info = hid_get_device_info(handle_);
    if (!info) return std::nullopt;
    return HidAttributes{info->vendor_id, info->product_id, info->release_number};
  }

  bool Write(const HidReport& report) override {
    return hid_write(handle_, report.data(), report.size()) >= 0;
  }

  bool Read(HidReport& report, std::chrono::milliseconds timeLimit) override {
    // hidapi leaves out the report id of unnumbered reports; keep the 43-byte shape with id 0 in front.
    report.fill(0);
    const int count =
        hid_read_timeout(handle_, report.data() + 1, report.size() - 1, static_cast<int>(timeLimit.count()));
    return count > 0;
  }

 private:
  hid_device* handle_;
};

// hidapi keeps the system's error number to itself. Access is what the user can mend, so that reason
// comes first; otherwise hidapi's own text says what went wrong.
std::string OpenErrorText(const std::string& path) {
  if (access(path.c_str(), R_OK | W_OK) != 0) return std::generic_category().message(errno);
  const wchar_t* text = hid_error(nullptr);
  return text ? QString::fromWCharArray(text).toStdString() : "the device did not open";
}

}  // namespace

HidApiBackend::HidApiBackend() : initialised_(hid_init() == 0) {}

HidApiBackend::~HidApiBackend() {
  if (initialised_) hid_exit();
}

std::optional<std::vector<HidDeviceInfo>> HidApiBackend::EnumerateDevices() {
  if (!initialised_) return std::nullopt;
  std::vector<HidDeviceInfo> found;
  hid_device_info* devices = hid_enumerate(0, 0);
  for (const hid_device_info* d = devices; d; d = d->next) {
    found.push_back(HidDeviceInfo{d->path, d->vendor_id, d->product_id});
  }
  hid_free_enumeration(devices);
  return found;
}

HidOpenOutcome HidApiBackend::Open(const std::string& path) {
  hid_device* handle = hid_open_path(path.c_str());
  if (!handle) return {nullptr, OpenErrorText(path)};
  return {std::make_unique<HidApiDevice>(handle), {}};
}

}  // namespace korva
