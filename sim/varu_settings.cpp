/*
 * Handles the Varu settings transfer commands. A send code marks a page as requested for
 * TakeRequestedPage, and a load code copies page data into a staging buffer. A fetch copies a
 * regulator's image into the fetched buffer and marks that regulator busy for kSettingsFetchTime,
 * and a store copies the staged pages into the image. Pages served come from the last fetch, never
 * from the staging buffer.
 */
#include "sim/varu_settings.h"

#include <algorithm>

#include "link/linkora_device.h"

namespace korva::sim {

void VaruSettingsPort::Command(std::uint8_t code, std::span<const std::uint8_t, kSettingsPageSize> data,
                               std::chrono::milliseconds now) {
  if (code >= kSendFirstSettingsPage && code <= kSendLastSettingsPage) {
    // Pages are numbered from 1, so the first send code requests page 1. A new request replaces
    // one not yet taken.
    requestedPage_ = std::size_t{code} - kSendFirstSettingsPage + 1;
  } else if (code >= kLoadFirstSettingsPage && code <= kLoadLastSettingsPage) {
    std::ranges::copy(data, loaded_.begin() + PageStart(std::size_t{code} - kLoadFirstSettingsPage + 1));
  } else if (code == kFetchRegulator1Settings || code == kFetchRegulator2Settings) {
    Fetch(code == kFetchRegulator1Settings ? 0 : 1, now);
  } else if (code == kStoreRegulator1Settings || code == kStoreRegulator2Settings) {
    Store(code == kStoreRegulator1Settings ? 0 : 1);
  }
}

SettingsBusy VaruSettingsPort::Busy(std::chrono::milliseconds now) const {
  // A regulator is busy from its fetch until kSettingsFetchTime later.
  return {now < busyUntil_[0], now < busyUntil_[1]};
}

std::optional<SettingsPage> VaruSettingsPort::TakeRequestedPage() {
  if (!requestedPage_) return std::nullopt;
  SettingsPage page{.ReplyKind = static_cast<std::uint8_t>(*requestedPage_)};
  std::copy_n(fetched_.begin() + PageStart(*requestedPage_), kSettingsPageSize, page.Data.begin());
  // Each request hands out its page only once.
  requestedPage_.reset();
  return page;
}

void VaruSettingsPort::Fetch(std::size_t regulator, std::chrono::milliseconds now) {
  // A copy taken now; a later store changes pages served only after the next fetch.
  fetched_ = images_[regulator];
  busyUntil_[regulator] = now + kSettingsFetchTime;
}

// Only the five pages travel; the rest of the regulator's image stays as it was.
void VaruSettingsPort::Store(std::size_t regulator) {
  std::copy_n(loaded_.begin(), kSettingsPageSize * kSettingsPageCount, images_[regulator].begin());
}

}  // namespace korva::sim
