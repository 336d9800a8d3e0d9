#include "board/http/RankIndex.h"

#include <algorithm>

std::shared_ptr<const std::vector<BoardKey>> RankIndex::current(Mode which, std::int64_t version) {
    const int mode = modeNumber(which);
    const std::uint64_t local = store.localChanges();
    auto fresh = [&](const Order& o) { return o.keys && o.version == version && o.localChanges == local; };
    {
        std::lock_guard<std::mutex> hold(lock);
        const Order& o = orders[mode];
        if (fresh(o))
            return o.keys;
        // Another process changed a big board and a thread is re-reading it: answer from the
        // order we have rather than read a million rows again.
        if (o.reading && o.keys && o.keys->size() > kReadInline && o.localChanges == local)
            return o.keys;
    }
    // One reader per mode; those who waited for it find the order fresh.
    std::lock_guard<std::mutex> one(readers[mode]);
    {
        std::lock_guard<std::mutex> hold(lock);
        if (fresh(orders[mode]))
            return orders[mode].keys;
        orders[mode].reading = true;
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

std::int64_t RankIndex::rank(Mode mode, const BoardKey& key, std::int64_t version) {
    const auto keys = current(mode, version);
    return static_cast<std::int64_t>(std::lower_bound(keys->begin(), keys->end(), key) - keys->begin()) + 1;
}
