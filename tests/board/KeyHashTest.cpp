// The key hash: the same bytes as the library's one-call Argon2id (every stored hash must still
// match), and never more hashes at once than the gate lets through.
#include "board/identity/KeyHash.h"
#include "board/identity/HashGate.h"

#include <argon2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

TEST(KeyHash, MatchesTheLibrarysOwnArgon2id) {
    struct Case {
        const char* what;
        std::string key;
        std::uint32_t memoryKiB, passes;
    };
    const Case cases[] = {{"the tests' cost", std::string(40, 'k'), 64, 1},
                          {"a longer key, two passes", std::string(128, 'z'), 256, 2},
                          {"the board's own cost", "0123456789abcdef0123456789abcdef", 19456, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The salt is new on each run, so there is no fixed hash to compare with; the library
        // works out the expected one from the same salt.
        Bytes salt;
        ASSERT_TRUE(KeyHash::newSalt(salt));
        Bytes expected(32, 0);
        // The library takes passes first and then memory, while KeyHash below takes memory first.
        // The 1 is the degree of parallelism, which changes the resulting bytes, as do the other
        // costs and the 32-byte length.
        ASSERT_EQ(argon2id_hash_raw(c.passes, c.memoryKiB, 1, c.key.data(), c.key.size(), salt.data(),
                                    salt.size(), expected.data(), expected.size()),
                  ARGON2_OK);
        const KeyHash hash(c.memoryKiB, c.passes, 2);
        EXPECT_EQ(hash.hash(c.key, salt), expected);
        EXPECT_TRUE(hash.matches(c.key, salt, expected));
        EXPECT_FALSE(hash.matches(c.key + "x", salt, expected));
    }
}

TEST(KeyHash, HowManyRunAtOnceFollowsTheBudgetAndTheCores) {
    struct Case {
        std::uint32_t memoryKiB, budgetMiB;
        unsigned cores;
        int expected;
    };
    // The result is the budget divided by the memory per hash, capped by the cores and never below
    // 1. 128 MiB is 131072 KiB, and 131072 / 19456 gives 6; two cores cut that to 2. A budget of
    // 10 MiB does not cover one hash but still gives 1, as does a core count of 0, which the
    // standard library reports when it cannot tell.
    const Case cases[] = {{19456, 128, 16, 6}, {19456, 128, 2, 2}, {19456, 10, 16, 1},
                          {19456, 128, 0, 1},  {64, 128, 4, 4},    {19456, 1u << 20, 8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.memoryKiB) + " KiB each, " + std::to_string(c.budgetMiB) + " MiB, " +
                     std::to_string(c.cores) + " cores");
        EXPECT_EQ(KeyHash::concurrentFor(c.memoryKiB, c.budgetMiB, c.cores), c.expected);
    }
}

TEST(HashGate, NeverLetsMoreThroughThanItsSlots) {
    HashGate gate(3);
    std::atomic<int> inside{0}, most{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 24; ++i)
        threads.emplace_back([&] {
            // The slot is held until the lambda ends. `inside` goes down before that, so the count
            // cannot exceed the number of slots held.
            HashGate::Pass pass(gate);
            const int now = ++inside;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            // Holding the slot for 5 ms makes the 24 threads pile up at the gate, without which
            // the check for at least 2 could fail.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --inside;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_LE(most.load(), 3);
    EXPECT_GE(most.load(), 2) << "the gate let the callers through one at a time: the test shows nothing";
    // With every thread joined, nobody may still be counted as waiting.
    EXPECT_EQ(gate.waiting(), 0);
}
