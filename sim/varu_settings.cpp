#include "sim/varu_settings.h"

#include <algorithm>

namespace korva::sim {
namespace {

enum BlockCommand : std::uint8_t {
  kSendFirstPage = 11,
  kSendLastPage = 15,
  kFetchRegulator1 = 16,
  kStoreRegulator1 = 17,
  kFetchRegulator2 = 18,
  kStoreRegulator2 = 19,
  kLoadFirstPage = 20,
  kLoadLastPage = 24,
};

}  // namespace

void VaruSettingsPort::Command(std::uint8_t code, std::span<const std::uint8_t, kSettingsPageSize> data,
                               std::chrono::milliseconds now) {
  if (code >= kSendFirstPage && code <= kSendLastPage) {
    requestedPage_ = std::size_t{code} - kSendFirstPage + 1;
  } else if (code >= kLoadFirstPage && code <= kLoadLastPage) {
    std::ranges::copy(data, loaded_.begin() + PageStart(std::size_t{code} - kLoadFirstPage + 1));
  } else if (code == kFetchRegulator1 || code == kFetchRegulator2) {
    Fetch(code == kFetchRegulator1 ? 0 : 1, now);
  } else if (code == kStoreRegulator1 || code == kStoreRegulator2) {
    Store(code == kStoreRegulator1 ? 0 : 1);
  }
}

SettingsBusy VaruSettingsPort::Busy(std::chrono::milliseconds now) const {
  return {now < busyUntil_[0], now < busyUntil_[1]};
}

std::optional<SettingsPage> VaruSettingsPort::TakeRequestedPage() {
  if (!requestedPage_) return std::nullopt;
  SettingsPage page{.ReplyKind = static_cast<std::uint8_t>(*requestedPage_)};
  std::copy_n(fetched_.begin() + PageStart(*requestedPage_), kSettingsPageSize, page.Data.begin());
  requestedPage_.reset();
  return page;
}

void VaruSettingsPort::Fetch(std::size_t regulator, std::chrono::milliseconds now) {
  fetched_ = images_[regulator];
  busyUntil_[regulator] = now + kSettingsFetchTime;
}

// Only the five pages travel; the rest of the regulator's image stays as it was.
void VaruSettingsPort::Store(std::size_t regulator) {
  std::copy_n(loaded_.begin(), kSettingsPageSize * kSettingsPageCount, images_[regulator].begin());
}

}  // namespace korva::sim
