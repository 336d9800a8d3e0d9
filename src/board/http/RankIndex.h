// RankIndex: a player's place on a board without counting the board in the database: each mode's
// order is held in memory and a rank is a binary search. Owned by ReadRoutes; shared by the
// request threads. A board changed by this process is re-read before the next answer; on a big
// board changed by another process, one thread re-reads while the others answer from the order
// they have (a rank then lags by at most that re-read, about a second at a million entries).
#pragma once

#include "board/store/BoardStore.h"
#include "mode/Mode.h"

#include <memory>
#include <mutex>
#include <vector>

class RankIndex {
  public:
    explicit RankIndex(BoardStore& store) : store(store) {} // store: owned by BoardServer

    // 1 for the best; version: the mode's board version as the caller last read it.
    std::int64_t rank(Mode mode, const BoardKey& key, std::int64_t version);

  private:
    struct Order {
        std::int64_t version = -1;
        std::uint64_t localChanges = 0;
        std::shared_ptr<const std::vector<BoardKey>> keys;
        bool reading = false; // a thread is re-reading it
    };
    std::shared_ptr<const std::vector<BoardKey>> current(Mode mode, std::int64_t version);

    BoardStore& store;
    std::mutex lock;                // guards orders
    std::mutex readers[kModeCount]; // held by the one thread reading a mode's order
    Order orders[kModeCount];       // by modeNumber
    // Boards up to this size are re-read by whoever finds them stale: exact, and cheap.
    static constexpr std::size_t kReadInline = 50000;
};
