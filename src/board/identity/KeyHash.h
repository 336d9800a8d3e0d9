// KeyHash: the slow hash that stands for a player's key in the database (Argon2id with a salt
// of its own per key), so a copied database gives away no key. The key itself is never stored
// or logged; it lives only in the request that carried it. At most `concurrent` hashes run at
// once, each in memory mapped for it alone and unmapped when it ends, so a burst leaves the
// process no bigger than before.
#pragma once

#include "board/identity/HashGate.h"
#include "board/store/BoardRecords.h"

#include <string>

class KeyHash {
  public:
    static constexpr std::size_t kMinKey = 32, kMaxKey = 128; // characters (bytes) in a key

    // memoryKiB and passes set the cost; tests and fuzzing lower it, the board keeps the default.
    explicit KeyHash(std::uint32_t memoryKiB = 19456, std::uint32_t passes = 2, int concurrent = 4)
        : memory(memoryKiB), passes(passes), gate(concurrent) {}

    // How many hashes may run at once in memoryBudgetMiB: one per core at most, one at least.
    static int concurrentFor(std::uint32_t memoryKiB, std::uint32_t memoryBudgetMiB, unsigned cores);

    // A new salt from the system's random source; false only when that source fails.
    static bool newSalt(Bytes& salt);
    Bytes hash(const std::string& key, const Bytes& salt) const;
    // Compared in constant time.
    bool matches(const std::string& key, const Bytes& salt, const Bytes& expected) const;

    int waiting() const { return gate.waiting(); } // hashes waiting for their turn

  private:
    std::uint32_t memory, passes;
    mutable HashGate gate;
};
