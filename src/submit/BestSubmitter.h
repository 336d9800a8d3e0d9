// BestSubmitter: sends each new best to the board the settings name, from a thread of its own, so
// no frame waits on the network. A best is first kept in the pending folder (crash-safe), then
// sent; it leaves the folder once the board has accepted it, or refused it for good (a damaged
// file, a result that differs, a file too large). What is left (the board unreachable or busy,
// the name refused or held by another key, or the game closed first) is sent at a later start,
// under the name the settings then hold. Made by main
// only when the settings ask for it with a board and a name: nothing is ever sent otherwise.
#pragma once

#include "settings/Settings.h"
#include "submit/BoardClient.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class BestSubmitter {
  public:
    struct Setup {
        std::string board, name;                                              // both checked, neither empty
        std::filesystem::path pendingFolder;                                  // made (0700) when first needed
        std::filesystem::path keyPath;                                        // PlayerKey's file
        std::function<BoardAnswer(const BoardRequest&)> send = submitToBoard; // tests answer for the board
        std::function<void(const std::string&)> say; // one line for the player (standard error by default)
    };

    // Null, with a note for the player when the settings half ask for it, unless submit_bests is
    // yes and both a board and a name are set.
    static std::unique_ptr<BestSubmitter> fromSettings(const Settings& settings, std::string& note);

    // Starts the thread, which first sends what earlier runs left pending.
    explicit BestSubmitter(Setup setup);
    // Abandons a send in flight (it stays pending), keeps every best handed over, then joins.
    ~BestSubmitter();
    BestSubmitter(const BestSubmitter&) = delete;
    BestSubmitter& operator=(const BestSubmitter&) = delete;

    // On the game's thread: hands the replay's bytes over and returns at once.
    void newBest(std::vector<std::uint8_t> replay);
    // Blocks until everything handed over has been kept and a sending round has ended, or the
    // time is up; false then. For tests and for a quiet exit.
    bool waitIdle(std::chrono::milliseconds limit);

  private:
    void run();
    void keepPending(const std::vector<std::uint8_t>& replay);
    void sendPending();
    bool sendOne(const std::filesystem::path& file); // false: stop this round, the board cannot take more now
    void tell(const std::string& line) const;

    Setup setup;
    std::mutex lock;
    std::condition_variable wake, idle;
    std::deque<std::vector<std::uint8_t>> handedOver; // guarded by lock
    bool roundWanted = true;                          // guarded by lock; the first round sends what was left
    bool busy = true;                                 // guarded by lock: the thread is keeping or sending
    std::atomic<bool> stopping{false};
    unsigned kept = 0;  // pending files this run made, for their names
    std::thread worker; // last: starts once everything above exists
};
