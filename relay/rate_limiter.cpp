#include "relay/rate_limiter.h"

#include <algorithm>

namespace korva::relay {
namespace {

// Past this many keys the full buckets are dropped: a full bucket is the same as none.
constexpr std::size_t kKeysBeforeCleanUp = 50'000;

}  // namespace

RateLimiter::RateLimiter(RateLimit limit, Clock clock) : limit_(limit), clock_(std::move(clock)) {}

double RateLimiter::Refilled(const Bucket& bucket, Millis now) const {
  const double elapsed = static_cast<double>(std::max<Millis>(0, now - bucket.Filled)) / 1000.0;
  return std::min(limit_.Burst, bucket.Tokens + elapsed * limit_.PerSecond);
}

void RateLimiter::ForgetFullBuckets(Millis now) {
  std::erase_if(buckets_, [&](const auto& entry) { return Refilled(entry.second, now) >= limit_.Burst; });
  // A flood of distinct keys would keep every bucket part-empty; forgetting them all then only forgives.
  if (buckets_.size() >= kKeysBeforeCleanUp) buckets_.clear();
}

bool RateLimiter::Allow(std::string_view key) {
  const Millis now = clock_();
  const std::lock_guard lock(mutex_);
  if (buckets_.size() >= kKeysBeforeCleanUp) ForgetFullBuckets(now);
  Bucket& bucket = buckets_.try_emplace(std::string(key), Bucket{limit_.Burst, now}).first->second;
  bucket.Tokens = Refilled(bucket, now);
  bucket.Filled = now;
  if (bucket.Tokens < 1) return false;
  bucket.Tokens -= 1;
  return true;
}

}  // namespace korva::relay
