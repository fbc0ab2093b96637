#include "link/hidapi_backend.h"

#include <hidapi.h>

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

}  // namespace

HidApiBackend::HidApiBackend() : initialised_(hid_init() == 0) {}

HidApiBackend::~HidApiBackend() {
  if (initialised_) hid_exit();
}

std::optional<std::vector<std::string>> HidApiBackend::EnumerateDevicePaths() {
  if (!initialised_) return std::nullopt;
  std::vector<std::string> paths;
  hid_device_info* devices = hid_enumerate(0, 0);
  for (const hid_device_info* d = devices; d; d = d->next) paths.emplace_back(d->path);
  hid_free_enumeration(devices);
  return paths;
}

std::unique_ptr<HidDevice> HidApiBackend::Open(const std::string& path) {
  hid_device* handle = hid_open_path(path.c_str());
  if (!handle) return nullptr;
  return std::make_unique<HidApiDevice>(handle);
}

}  // namespace korva
