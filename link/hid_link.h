#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>

#include "link/hid_device.h"
#include "link/linkora_device.h"
#include "link/link_state.h"

namespace korva {

inline constexpr std::size_t kHidRequestSize = 42;
inline constexpr std::size_t kHidResponseSize = 43;
inline constexpr std::size_t kVaruBlockSize = 41;
using HidRequestBytes = std::array<std::uint8_t, kHidRequestSize>;
using HidResponseBytes = std::array<std::uint8_t, kHidResponseSize>;
using VaruBlock = std::array<std::uint8_t, kVaruBlockSize>;
using BusMessage = std::array<std::uint8_t, 5>;

// A device that stops answering must not hold the program: an input report that has not arrived
// within this time fails the exchange.
inline constexpr std::chrono::milliseconds kInputReportTimeLimit{1000};

// A Linkora Varu that reports busy without end must not hold the program either: after this many
// status requests a block write gives up as after a failed status request.
inline constexpr int kBusyStatusRequestLimit = 1000;

// The HID handle, the request and answer buffers, and one operation per Linkora command.
class HidLink {
 public:
  explicit HidLink(LinkState& linkState) : linkState_(linkState) {}

  // Discovery hands over the device it opened; any previous one is closed.
  void Adopt(std::unique_ptr<HidDevice> device) { device_ = std::move(device); }

  bool HidHandleValid() const { return device_ != nullptr; }
  bool HidExchange(const HidRequestBytes& request, HidResponseBytes& answer);
  bool HidClose();

  bool LegacyWriteMessage();
  bool LegacyReadMessage();
  bool VaruReadBlock();
  bool VaruReadStatus();
  bool VaruWriteBlock();

  HidRequestBytes HidRequest{};
  HidResponseBytes HidResponse{};
  BusMessage LegacyRxMessage{};
  BusMessage LegacyTxMessage{};
  VaruBlock VaruRxBlock{};
  VaruBlock VaruTxBlock{};
  bool VaruBusy = false;

 private:
  bool ExchangeRequest() { return HidExchange(HidRequest, HidResponse); }
  void ClearRequest(HidCommand command);

  LinkState& linkState_;
  std::unique_ptr<HidDevice> device_;
};

}  // namespace korva
