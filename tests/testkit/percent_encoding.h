#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace korva::testkit {

// Every byte but letters and digits as %XX, as a cautious client encodes a query or a form.
inline std::string PercentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte)) {
      encoded += c;
    } else {
      encoded += {'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return encoded;
}

}  // namespace korva::testkit
