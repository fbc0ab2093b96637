#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "relay/clock.h"

namespace korva::relay {

// A token bucket: up to Burst requests at once, then PerSecond on average.
struct RateLimit {
  double Burst = 1;
  double PerSecond = 1;
};

// One bucket per key (a client address, a boat's cookie, a technician's name). Thread-safe.
class RateLimiter {
 public:
  RateLimiter(RateLimit limit, Clock clock);

  // Takes a token from the key's bucket; false when it is empty.
  bool Allow(std::string_view key);

 private:
  struct Bucket {
    double Tokens = 0;
    Millis Filled = 0;
  };

  double Refilled(const Bucket& bucket, Millis now) const;
  void ForgetFullBuckets(Millis now);

  RateLimit limit_;
  Clock clock_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace korva::relay
