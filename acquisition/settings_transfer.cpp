#include "acquisition/settings_transfer.h"

#include <algorithm>

#include "protocol/legacy_message.h"

namespace korva {
namespace {

constexpr std::size_t kPageSize = 40;
constexpr std::size_t kPageCount = 5;
constexpr std::uint8_t kTelemetryReplyKind = 0;
// Frame byte 0, the block's byte 1: regulator #1 and #2 are busy with a settings transfer.
constexpr std::uint8_t kSettingsBusyBits = 1 << 4 | 1 << 6;
constexpr std::uint8_t kLastIndex = 255;

std::size_t PageStart(std::size_t page) { return kPageSize * (page - 1); }

}  // namespace

void SettingsTransfer::Request(const SettingsRequests& requests) {
  requests_ = requests;
  readDone_ = writeDone_ = false;
  readAsked_ = writeAsked_ = false;
}

bool SettingsTransfer::Finish() {
  const bool done = Done();
  requests_ = {};
  // A legacy regulator still sending or acknowledging after the procedure is served no more.
  readAsked_ = writeAsked_ = false;
  return done;
}

bool SettingsTransfer::Done() const {
  return (!requests_.AnyRead() || readDone_) && (!requests_.AnyWrite() || writeDone_);
}

bool SettingsTransfer::ServeVaruRequests() {
  if (requests_.AnyRead() && !readDone_) {
    // Regulator #2 wins when both are asked for, as the device can fetch one image at a time.
    const std::uint8_t fetch = requests_.ReadRequest2 ? kFetchRegulator2Settings : kFetchRegulator1Settings;
    if (!ReadVaru(fetch)) return false;
  }
  if (requests_.AnyWrite() && !writeDone_) {
    const std::uint8_t store = requests_.WriteRequest2 ? kStoreRegulator2Settings : kStoreRegulator1Settings;
    if (!WriteVaru(store)) return false;
  }
  return true;
}

bool SettingsTransfer::ReadVaru(std::uint8_t fetchCode) {
  if (!SendVaru(fetchCode, 0)) return false;
  clock_.WaitSeconds(kSettingsFetchWaitSeconds);
  VaruBlock block{};
  Wait wait = AwaitBlock(
      [](const VaruBlock& b) { return b[0] == kTelemetryReplyKind && (b[1] & kSettingsBusyBits) == 0; },
      block);
  for (std::size_t page = 1; page <= kPageCount && wait == Wait::Arrived; ++page) {
    clock_.WaitSeconds(kSettingsPageWaitSeconds);
    if (!SendVaru(static_cast<std::uint8_t>(kSendFirstSettingsPage + page - 1), 0)) return false;
    wait = AwaitBlock([page](const VaruBlock& b) { return b[0] == page; }, block);
    if (wait == Wait::Arrived) std::copy_n(block.begin() + 1, kPageSize, Image.begin() + PageStart(page));
  }
  if (wait == Wait::LinkLost) return false;
  readDone_ = wait == Wait::Arrived;
  if (readDone_) UnpackSettingsImage(Image, Settings);
  return true;
}

bool SettingsTransfer::WriteVaru(std::uint8_t storeCode) {
  for (std::size_t page = 1; page <= kPageCount; ++page) {
    if (!SendVaru(static_cast<std::uint8_t>(kLoadFirstSettingsPage + page - 1), page)) return false;
    clock_.WaitSeconds(kSettingsPageWaitSeconds);
  }
  // The data bytes still hold the last page, as the device has always been sent.
  if (!SendVaru(storeCode, kPageCount)) return false;
  writeDone_ = true;
  return true;
}

// A block with the command code and, for page 1..5, that page of the image; page 0 sends no data.
bool SettingsTransfer::SendVaru(std::uint8_t code, std::size_t page) {
  VaruBlock block{};
  block[0] = code;
  if (page != 0) std::copy_n(Image.begin() + PageStart(page), kPageSize, block.begin() + 1);
  return hid_.VaruWriteBlock(block);
}

SettingsTransfer::Wait SettingsTransfer::AwaitBlock(const std::function<bool(const VaruBlock&)>& wanted,
                                                    VaruBlock& block) {
  const auto start = clock_.Now();
  for (;;) {
    const std::optional<VaruBlock> read = hid_.VaruReadBlock();
    if (!read) return Wait::LinkLost;
    if (wanted(*read)) {
      block = *read;
      return Wait::Arrived;
    }
    if (clock_.Now() - start >= kSettingsReplyTimeLimit) return Wait::TimedOut;
    clock_.WaitSeconds(kSettingsRetrySeconds);
  }
}

// The legacy regulator drives the transfer: it offers one, streams its image when asked, and
// acknowledges each byte written, which is answered with the next. Only regulator #1 is on this link.
bool SettingsTransfer::ServeLegacyMessage(const BusMessage& message) {
  const auto [node, type, subtype, index, value] = message;
  // An init-capture, as clang 14 cannot capture a structured binding.
  const auto send = [this, regulator = node](std::uint8_t sub, std::uint8_t at, std::uint8_t byte) {
    return hid_.LegacyWriteMessage(BusMessage{kLegacySettingsType, regulator, sub, at, byte});
  };
  switch (subtype) {
    case kLegacyReadyForTransfer:
      if (requests_.ReadRequest1 && !readAsked_) {
        readAsked_ = true;
        if (!send(kLegacySendSettings, 0, 0)) return false;
      }
      if (requests_.WriteRequest1 && !writeAsked_) {
        writeAsked_ = true;
        if (!send(kLegacySettingsByte, 0, Image[0])) return false;
      }
      return true;
    // Only a read or a write under way is served: a late or stray image byte must not change the image
    // a write then stores, nor an acknowledgement send the regulator settings nobody asked to store.
    case kLegacySendSettings:
      if (!readAsked_) return true;
      Image[index] = value;
      UnpackSettingsImage(Image, Settings);
      if (index == kLastIndex) readDone_ = true;
      return true;
    case kLegacySettingsByte:
      if (!writeAsked_) return true;
      if (index == kLastIndex) {
        writeDone_ = true;
        return true;
      }
      return send(kLegacySettingsByte, static_cast<std::uint8_t>(index + 1), Image[index + 1]);
    default:
      return true;
  }
}

}  // namespace korva
