// RateLimiter: how fast one sender (a key or an address) may submit, as a bucket of `burst`
// submissions that refills one every `refillMs`. Kept in the process's memory only; shared by
// the request threads, so every call takes its lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
  public:
    RateLimiter(int burst, std::int64_t refillMs) : burst(burst), refillMs(refillMs) {}

    // True when `who` may send now (and counts it); otherwise false with the seconds until it may.
    bool allow(const std::string& who, std::int64_t nowMs, int& retryAfterSeconds);

  private:
    struct Bucket {
        double tokens;
        std::int64_t at; // ms when tokens was last brought up to date
    };
    void forgetFullBuckets(std::int64_t nowMs);

    int burst;             // submissions allowed at once
    std::int64_t refillMs; // ms for one more
    std::mutex lock;
    std::unordered_map<std::string, Bucket> buckets;
    static constexpr std::size_t kSweepAt = 10000; // buckets held before full ones are dropped
};
