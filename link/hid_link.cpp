/*
 * Runs the Linkora commands over an adopted HID device. Each command fills the persistent 42-byte
 * request, and HidExchange sends it behind report id 0, then reads one 43-byte answer into
 * response_. Legacy commands overwrite only the bytes they send, while Varu commands clear the
 * whole request first. VaruReadStatus records the busy flag that VaruWriteBlock waits out before
 * writing.
 */
#include "link/hid_link.h"

#include <algorithm>

namespace korva {

bool HidLink::HidExchange(const HidRequestBytes& request, HidResponseBytes& answer) {
  HidReport output{};
  std::copy(request.begin(), request.end(), output.begin() + 1);
  if (!HidHandleValid()) return false;
  const bool written = device_->Write(output);
  // Zeroed before the read, so a failed exchange on a live handle leaves no earlier answer behind.
  answer.fill(0);
  if (!HidHandleValid()) return false;
  // The read is attempted even after a failed write, so a stale answer cannot linger for the next one.
  HidReport input{};
  const bool read = device_->Read(input, kInputReportTimeLimit);
  if (!written || !read) return false;
  // The 42 payload bytes after the report id land at answer[0..41], and the last answer byte stays
  // 0.
  std::copy(input.begin() + 1, input.end(), answer.begin());
  return true;
}

bool HidLink::HidClose() {
  const bool wasOpen = HidHandleValid();
  device_.reset();
  return wasOpen;
}

void HidLink::ClearRequest(HidCommand command) {
  request_.fill(0);
  request_[0] = command;
}

bool HidLink::LegacyWriteMessage(const BusMessage& message) {
  request_[0] = kLegacyWriteCommand;
  std::copy(message.begin(), message.end(), request_.begin() + 1);
  return Exchange();
}

std::optional<BusMessage> HidLink::LegacyReadMessage() {
  request_[0] = kLegacyReadCommand;
  // Only the message bytes are cleared; the bytes after them keep whatever earlier commands left
  // there.
  std::fill_n(request_.begin() + 1, BusMessage{}.size(), 0);
  if (!Exchange()) return std::nullopt;
  BusMessage message;
  std::copy_n(response_.begin() + 1, message.size(), message.begin());
  return message;
}

std::optional<VaruBlock> HidLink::VaruReadBlock() {
  ClearRequest(kVaruReadBlockCommand);
  if (!Exchange()) return std::nullopt;
  VaruBlock block;
  std::copy_n(response_.begin() + 1, block.size(), block.begin());
  return block;
}

std::optional<VaruStatus> HidLink::VaruReadStatus() {
  ClearRequest(kVaruStatusCommand);
  const bool ok = Exchange();
  // Busy only after a successful exchange: a failed status request clears the flag, which ends
  // VaruWriteBlock's wait.
  varuBusy_ = ok && response_[2] != 0;
  if (!ok) return std::nullopt;
  return VaruStatus{response_[1], varuBusy_};
}

bool HidLink::VaruWriteBlock(const VaruBlock& block) {
  // The limit is checked before each status request, so at most 1000 requests are made. If the
  // device is still busy after that, or a request fails, the flag is cleared and the write is
  // abandoned.
  for (int requests = 0; varuBusy_; ++requests) {
    if (requests == kBusyStatusRequestLimit || !VaruReadStatus()) {
      varuBusy_ = false;
      return false;
    }
  }
  ClearRequest(kVaruWriteBlockCommand);
  std::copy(block.begin(), block.end(), request_.begin() + 1);
  return Exchange();
}

}  // namespace korva
