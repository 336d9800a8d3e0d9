// OldNameKeys: the keys a board made before names had keys gives its players when it migrates,
// the same for both databases. Called once by a store's migration, inside its transaction.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OldNameKeys {

using Row = std::pair<std::int64_t, std::string>; // a player's id and its name, or its name's key

// The rows, oldest id first, that take a key: where names that were different players are now
// one name (two cases, or a lookalike), the first name keeps it, as a first key keeps a name. The
// later ones keep their entries but can no longer be submitted under.
std::vector<Row> keysFor(std::vector<Row> players);

} // namespace OldNameKeys
