/*
 * Gives each migrated player a composed name and, to the lowest id among equal keys, the key
 * itself.
 */
#include "board/store/OldNameKeys.h"

#include "board/identity/NameKey.h"

#include <algorithm>
#include <unordered_set>

std::vector<OldNameKeys::Player> OldNameKeys::keysFor(std::vector<Player> players) {
    std::sort(players.begin(), players.end(), [](const Player& a, const Player& b) { return a.id < b.id; });
    std::unordered_set<std::string> taken;
    for (Player& p : players) {
        NameKey::Forms forms = NameKey::of(p.name);
        p.name = std::move(forms.shown);
        // insert() takes a copy, so the key can still be moved out here.
        p.key = taken.insert(forms.key).second ? std::move(forms.key) : std::string();
    }
    return players;
}
