#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korva::relay {

// How much work an argon2id hash costs. The hash records its own cost, so checking a password takes
// what hashing it took.
struct PasswordCost {
  unsigned long long Operations;
  std::size_t Memory;

  static PasswordCost Interactive();
  // The least argon2id allows: for tests only.
  static PasswordCost Minimum();
};

std::string HashPassword(std::string_view password, PasswordCost cost);
bool PasswordMatches(std::string_view hash, std::string_view password);

}  // namespace korva::relay
