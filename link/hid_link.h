#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "link/hid_device.h"
#include "link/linkora_device.h"

namespace korva {

inline constexpr std::size_t kHidRequestSize = 42;
inline constexpr std::size_t kHidResponseSize = 43;
using HidRequestBytes = std::array<std::uint8_t, kHidRequestSize>;
using HidResponseBytes = std::array<std::uint8_t, kHidResponseSize>;

// A device that stops answering must not hold the program: an input report that has not arrived
// within this time fails the exchange.
inline constexpr std::chrono::milliseconds kInputReportTimeLimit{1000};

// A Linkora Varu that reports busy without end must not hold the program either: after this many
// status requests a block write gives up as after a failed status request.
inline constexpr int kBusyStatusRequestLimit = 1000;

// The Linkora Varu's answer to the status command.
struct VaruStatus {
  // Byte 1: kVaruIdentification from a Linkora Varu, 0 when the device gives up the link.
  std::uint8_t Identification = 0;
  // Byte 2: the Linkora Varu is still busy with the last block written to it.
  bool Busy = false;

  bool LinkKept() const { return Identification != 0; }
};

// The HID handle and one operation per Linkora command. The request buffer persists between commands,
// as the device's firmware has always seen it: a legacy write changes only the bytes it sends.
class HidLink {
 public:
  // Discovery hands over the device it opened; any previous one is closed.
  void Adopt(std::unique_ptr<HidDevice> device) { device_ = std::move(device); }

  bool HidHandleValid() const { return device_ != nullptr; }
  // Sends one request and takes one answer; a failed exchange on a live handle zeroes the answer.
  bool HidExchange(const HidRequestBytes& request, HidResponseBytes& answer);
  bool HidClose();

  bool LegacyWriteMessage(const BusMessage& message);
  std::optional<BusMessage> LegacyReadMessage();
  std::optional<VaruBlock> VaruReadBlock();
  std::optional<VaruStatus> VaruReadStatus();
  // Waits out a busy Linkora Varu first; false when the wait or the write fails.
  bool VaruWriteBlock(const VaruBlock& block);
  // As the last status answer reported it.
  bool VaruBusy() const { return varuBusy_; }

 private:
  bool Exchange() { return HidExchange(request_, response_); }
  void ClearRequest(HidCommand command);

  std::unique_ptr<HidDevice> device_;
  HidRequestBytes request_{};
  HidResponseBytes response_{};
  bool varuBusy_ = false;
};

}  // namespace korva
