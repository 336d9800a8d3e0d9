// BoardConfig: every setting of one board process, filled by the command line (or a test) and
// read-only once the board starts. Defaults are the ones a public board runs with.
#pragma once

#include "board/net/HttpLimits.h"

#include <cstddef>
#include <cstdint>
#include <sched.h>
#include <string>

// The cores this process may run on (its affinity, as taskset or a container sets it).
inline int usableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return CPU_COUNT(&set) > 0 ? CPU_COUNT(&set) : 1;
}

struct BoardConfig {
    std::string host = "127.0.0.1";
    int port = 8080;                       // 0 lets the system pick (tests)
    std::string db;                        // SQLite file path or postgresql:// URL
    std::string gameData;                  // the game's data folder (images/, sounds/)
    std::string pageDir;                   // the board's own page files (web/board)
    std::string webRoot;                   // the browser build; empty when there is none
    HttpLimits http;                       // connections, deadlines, header and body sizes, threads
    std::string metricsHost = "127.0.0.1"; // where /metrics is served, apart from the API
    int metricsPort = 9464;                // -1: no metrics; 0: the system picks (tests)
    std::string logFile;                   // the request log; empty: standard output. SIGHUP reopens it
    int verifyWorkers = usableCores();     // verifier processes; 0 leaves the queue to other processes
    int verifyAttempts = 3;                // verifiers a job may stop (crash, be killed) before it is refused
    std::string verifierProgram = "/proc/self/exe"; // started as `verify-worker`: the board itself
    int queueLimit = 64;                            // jobs waiting or verifying, across every process
    int keyBurst = 6;                               // submissions one key may send at once...
    std::int64_t keyRefillMs = 10000;               // ...and then one per this many ms
    int addressBurst = 30;                          // the same for one address
    std::int64_t addressRefillMs = 2000;
    std::int64_t verifyWaitMs = 120000; // how long a submission waits for its verdict
    // A verifying job's lease, renewed by its verifier every quarter of it: a job whose board
    // died is claimed again by another after this.
    std::int64_t leaseMs = 6000;
    std::uint32_t keyHashMemoryKiB = 19456; // Argon2id cost
    std::uint32_t keyHashPasses = 2;
    std::uint32_t keyHashBudgetMiB = 128; // memory the key hashes may use at once (sets how many run)

    static constexpr std::size_t kMaxBody = 1u << 20; // bytes in an upload
    // Two hours at the game's 60 frames a second: a verification costs about one frame's work
    // per frame, so this bounds what one upload can cost the board.
    static constexpr std::uint32_t kMaxSessionFrames = 2u * 60u * 60u * 60u;
    static constexpr int kMaxPageLimit = 100;
};
