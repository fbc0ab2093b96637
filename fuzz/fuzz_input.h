#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// Walks a harness's input from the front, so that a seed reads as the script it is. Taking past the end
// gives zeros and empty pieces, so a short input still runs every step.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  bool Empty() const { return bytes_.empty(); }
  std::size_t Size() const { return bytes_.size(); }

  std::uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const std::uint8_t byte = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return byte;
  }

  std::uint16_t Word() {
    const std::uint8_t high = Byte();
    return static_cast<std::uint16_t>(high << 8 | Byte());
  }

  // Up to `count` bytes, fewer when the input ends first.
  std::vector<std::uint8_t> Bytes(std::size_t count) {
    const auto taken = bytes_.first(std::min(count, bytes_.size()));
    bytes_ = bytes_.subspan(taken.size());
    return {taken.begin(), taken.end()};
  }

  // The text up to the next `end`, which is passed over, or up to the end of the input.
  std::string_view Until(std::uint8_t end) {
    const auto found = std::ranges::find(bytes_, end);
    const auto length = static_cast<std::size_t>(found - bytes_.begin());
    const std::string_view text = Text(length);
    bytes_ = bytes_.subspan(std::min(length + 1, bytes_.size()));
    return text;
  }

  std::string_view Rest() {
    const std::string_view text = Text(bytes_.size());
    bytes_ = {};
    return text;
  }

 private:
  std::string_view Text(std::size_t length) const {
    return {reinterpret_cast<const char*>(bytes_.data()), length};
  }

  std::span<const std::uint8_t> bytes_;
};
