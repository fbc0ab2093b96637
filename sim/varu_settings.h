#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "sim/settings_image.h"
#include "sim/telemetry_frame_encoder.h"

namespace korva::sim {

inline constexpr std::size_t kSettingsPageSize = 40;
inline constexpr std::size_t kSettingsPageCount = 5;
using SettingsPageBytes = std::array<std::uint8_t, kSettingsPageSize>;

// Fetching a regulator's settings over its bus takes a while; its busy bit shows meanwhile.
inline constexpr std::chrono::milliseconds kSettingsFetchTime{4000};

struct SettingsPage {
  std::uint8_t ReplyKind = 0;  // the page number, 1..5
  SettingsPageBytes Data{};
};

// The Linkora Varu's part in a settings transfer: it fetches a regulator's image, hands it out page by
// page, and stores the pages it was loaded with.
class VaruSettingsPort {
 public:
  explicit VaruSettingsPort(std::array<SettingsImage, 2>& images) : images_(images) {}

  // One block command with its 40 data bytes; unknown codes are ignored.
  void Command(std::uint8_t code, std::span<const std::uint8_t, kSettingsPageSize> data,
               std::chrono::milliseconds now);

  SettingsBusy Busy(std::chrono::milliseconds now) const;

  // The page that the last send command asked for, once; the next block is telemetry again.
  std::optional<SettingsPage> TakeRequestedPage();

 private:
  void Fetch(std::size_t regulator, std::chrono::milliseconds now);
  void Store(std::size_t regulator);
  static std::size_t PageStart(std::size_t page) { return kSettingsPageSize * (page - 1); }

  std::array<SettingsImage, 2>& images_;
  SettingsImage fetched_{};
  SettingsImage loaded_{};
  std::array<std::chrono::milliseconds, 2> busyUntil_{};
  std::optional<std::size_t> requestedPage_;
};

}  // namespace korva::sim
