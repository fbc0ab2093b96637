/*
 * Hashes and checks technician passwords in libsodium's crypto_pwhash string format.
 */
#include "relay/passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace korva::relay {

PasswordCost PasswordCost::Interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost PasswordCost::Minimum() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

std::string HashPassword(std::string_view password, PasswordCost cost) {
  // sodium_init may safely be called on every hash; it fails only when the library cannot start.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, password.data(), password.size(), cost.Operations, cost.Memory) != 0)
    throw std::runtime_error("not enough memory to hash the password");
  return hash;
}

bool PasswordMatches(std::string_view hash, std::string_view password) {
  const std::string terminated(hash);
  // The copy adds the terminating NUL that crypto_pwhash_str_verify needs. A hash that cannot be
  // parsed counts as no match.
  return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

}  // namespace korva::relay
