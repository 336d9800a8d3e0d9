// VerifierChild: one verifier process, the board's own program started as `verify-worker`,
// holding one end of a socket pair. Owned by VerifyWorker, one per verifying slot and used by
// that slot's thread alone. The game's process-wide state (working folder, environment,
// globals) lives in the child, never near the server's threads; started with posix_spawn, so a
// threaded board never forks without exec.
#pragma once

#include "board/store/BoardRecords.h"

#include <string>
#include <sys/types.h>

class VerifierChild {
  public:
    // program: the board's own binary (or a stand-in in tests); gameData: the game's data folder.
    VerifierChild(std::string program, std::string gameData);
    ~VerifierChild() { stop(); }
    VerifierChild(const VerifierChild&) = delete;
    VerifierChild& operator=(const VerifierChild&) = delete;

    // False with a reason when the process cannot be started.
    bool start(std::string& error);
    // False once the process has ended, for whatever reason (it is reaped here).
    bool alive();
    pid_t pid() const { return child; }

    // Hands the replay over; false when the child is gone.
    bool send(const Bytes& replay);
    enum class Wait { Answered, StillWorking, Died };
    // Waits up to timeoutMs for the outcome of the job sent last.
    Wait await(int timeoutMs, JobOutcome& outcome);
    // Once await said Died (or send failed): reaps the child and says how it ended ("killed by
    // signal 9"); the next start() makes a new one.
    std::string reap();
    // Asks an idle child to end (its socket closes) and reaps it; kills one that does not.
    void stop();

  private:
    std::string program, gameData;
    pid_t child = -1;
    int socket = -1; // the board's end; the child's is its fd 3
};
