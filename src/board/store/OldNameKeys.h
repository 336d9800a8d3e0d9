// OldNameKeys: what the players of a board made before names had keys become when it migrates,
// the same for both databases. Called once by a store's migration, inside its transaction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace OldNameKeys {

struct Player {
    std::int64_t id = 0;
    std::string name; // as stored; NFC once keyed
    std::string key;  // NameKey's; empty for a name now one with an earlier player's
};

// Every player, oldest id first, its name in NFC and its key: where names that were different
// players are now one name (two cases, two encodings, a lookalike), the first name keeps the key,
// as a first key keeps a name. The later ones keep their entries but can no longer be submitted
// under.
std::vector<Player> keysFor(std::vector<Player> players);

} // namespace OldNameKeys
