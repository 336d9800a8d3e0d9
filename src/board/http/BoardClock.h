// BoardClock: the board's wall clock, in ms since the Unix epoch, for submission times, leases
// and rate limits. The game never sees it: the game's time comes only from its kit.
#pragma once

#include <chrono>
#include <cstdint>
#include <thread>

namespace BoardClock {

inline std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

inline void sleepMs(std::int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace BoardClock
