#include "board/http/RankIndex.h"

#include <algorithm>

std::shared_ptr<const std::vector<BoardKey>> RankIndex::current(int mode, std::int64_t version) {
    const std::uint64_t local = store.localChanges();
    {
        std::lock_guard<std::mutex> hold(lock);
        Order& o = orders[mode];
        const bool fresh = o.keys && o.version == version && o.localChanges == local;
        const bool changedHere = o.keys && o.localChanges != local;
        // Someone is already re-reading a big board: answer from the order we have.
        if (fresh || (o.reading && o.keys && o.keys->size() > kReadInline && !changedHere)) return o.keys;
        o.reading = true;
    }
    std::shared_ptr<const std::vector<BoardKey>> keys;
    try {
        keys = std::make_shared<const std::vector<BoardKey>>(store.boardOrder(mode));
    } catch (...) {
        std::lock_guard<std::mutex> hold(lock);
        orders[mode].reading = false; // the next request tries again
        throw;
    }
    std::lock_guard<std::mutex> hold(lock);
    Order& o = orders[mode];
    o.version = version;
    o.localChanges = local;
    o.keys = keys;
    o.reading = false;
    return keys;
}

std::int64_t RankIndex::rank(int mode, const BoardKey& key, std::int64_t version) {
    const auto keys = current(mode, version);
    return static_cast<std::int64_t>(std::lower_bound(keys->begin(), keys->end(), key) - keys->begin()) + 1;
}
