#include "link/hid_link.h"

#include <algorithm>

namespace korva {

bool HidLink::HidExchange(const HidRequestBytes& request, HidResponseBytes& answer) {
  HidReport output{};
  std::copy(request.begin(), request.end(), output.begin() + 1);
  if (!HidHandleValid()) return false;
  const bool written = device_->Write(output);
  answer.fill(0);
  if (!HidHandleValid()) return false;
  // The read is attempted even after a failed write, so a stale answer cannot linger for the next one.
  HidReport input{};
  const bool read = device_->Read(input, kInputReportTimeLimit);
  if (!written || !read) return false;
  std::copy(input.begin() + 1, input.end(), answer.begin());
  return true;
}

bool HidLink::HidClose() {
  const bool wasOpen = HidHandleValid();
  device_.reset();
  return wasOpen;
}

void HidLink::ClearRequest(HidCommand command) {
  HidRequest.fill(0);
  HidRequest[0] = command;
}

bool HidLink::LegacyWriteMessage() {
  HidRequest[0] = kLegacyWriteCommand;
  std::copy(LegacyTxMessage.begin(), LegacyTxMessage.end(), HidRequest.begin() + 1);
  return ExchangeRequest();
}

bool HidLink::LegacyReadMessage() {
  HidRequest[0] = kLegacyReadCommand;
  std::fill_n(HidRequest.begin() + 1, LegacyRxMessage.size(), 0);
  std::fill_n(HidResponse.begin(), kHidRequestSize, 0);
  const bool ok = ExchangeRequest();
  std::copy_n(HidResponse.begin() + 1, LegacyRxMessage.size(), LegacyRxMessage.begin());
  return ok;
}

bool HidLink::VaruReadBlock() {
  ClearRequest(kVaruReadBlockCommand);
  const bool ok = ExchangeRequest();
  std::copy_n(HidResponse.begin() + 1, VaruRxBlock.size(), VaruRxBlock.begin());
  return ok;
}

bool HidLink::VaruReadStatus() {
  ClearRequest(kVaruStatusCommand);
  const bool ok = ExchangeRequest();
  linkState_.VaruUsbConnected = ok && HidResponse[1] != 0;
  VaruBusy = ok && HidResponse[2] != 0;
  return ok;
}

bool HidLink::VaruWriteBlock() {
  for (int requests = 0; VaruBusy; ++requests) {
    if (requests == kBusyStatusRequestLimit || !VaruReadStatus()) {
      linkState_.VaruUsbConnected = false;
      VaruBusy = false;
      return false;
    }
  }
  ClearRequest(kVaruWriteBlockCommand);
  std::copy(VaruTxBlock.begin(), VaruTxBlock.end(), HidRequest.begin() + 1);
  return ExchangeRequest();
}

}  // namespace korva
