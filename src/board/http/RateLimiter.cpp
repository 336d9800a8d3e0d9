/*
 * Token buckets refilled lazily: each call works out what a sender has earned since the last one,
 * then spends a whole token or reports the wait for it.
 */
#include "board/http/RateLimiter.h"

#include <algorithm>
#include <cmath>

bool RateLimiter::allow(const std::string& who, std::int64_t nowMs, int& retryAfterSeconds) {
    std::lock_guard<std::mutex> hold(lock);
    if (buckets.size() >= kSweepAt)
        forgetFullBuckets(nowMs);
    auto found = buckets.try_emplace(who, Bucket{static_cast<double>(burst), nowMs}).first;
    Bucket& b = found->second;
    // A clock that stands still or steps back earns nothing and leaves b.at alone.
    if (nowMs > b.at) {
        b.tokens = std::min<double>(burst, b.tokens + static_cast<double>(nowMs - b.at) / refillMs);
        b.at = nowMs;
    }
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    // With refillMs 60000 and 0.25 tokens left, 0.75 * 60000 gives 45000 ms, so 45 seconds.
    const double waitMs = (1.0 - b.tokens) * refillMs;
    retryAfterSeconds = std::max(1, static_cast<int>(std::ceil(waitMs / 1000.0)));
    return false;
}

// A full bucket says nothing a new one would not: dropping them bounds the memory a flood of
// senders can take.
void RateLimiter::forgetFullBuckets(std::int64_t nowMs) {
    for (auto i = buckets.begin(); i != buckets.end();) {
        const double tokens = i->second.tokens + static_cast<double>(nowMs - i->second.at) / refillMs;
        i = tokens >= burst ? buckets.erase(i) : std::next(i);
    }
}
