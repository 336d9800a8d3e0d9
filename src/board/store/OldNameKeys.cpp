#include "board/store/OldNameKeys.h"

#include "board/identity/NameKey.h"

#include <algorithm>
#include <unordered_set>

std::vector<OldNameKeys::Row> OldNameKeys::keysFor(std::vector<Row> players) {
    std::sort(players.begin(), players.end());
    std::unordered_set<std::string> taken;
    std::vector<Row> keyed;
    for (const Row& p : players) {
        std::string key = NameKey::of(p.second).key;
        if (taken.insert(key).second)
            keyed.emplace_back(p.first, std::move(key));
    }
    return keyed;
}
