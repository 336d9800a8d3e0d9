#include "board/verify/VerifyWorkerProgram.h"

#include "board/verify/VerifyWire.h"
#include "replay/ReplayVerifier.h"

#include <csignal>
#include <unistd.h>

namespace {
constexpr int kBoardSocket = 3;
} // namespace

int runVerifyWorker(const std::string& gameData) {
    // Whatever else the board had open (its listening socket, its database) is not ours to hold.
    ::close_range(kBoardSocket + 1, ~0U, 0);
    // Ctrl-C and the service's SIGTERM reach the whole group: the board decides when this ends,
    // by closing the socket once the job in hand is answered.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGTERM, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    const ReplayVerifier verifier(gameData);
    Bytes replay;
    while (VerifyWire::readJob(kBoardSocket, replay)) {
        const Verdict verdict = verifier.verifyBytes(replay);
        JobOutcome outcome;
        outcome.accepted = verdict.matches();
        outcome.score = verdict.result.score;
        outcome.frames = verdict.result.frames;
        outcome.reason = verdict.reason;
        if (!VerifyWire::writeOutcome(kBoardSocket, outcome))
            return 1;
    }
    return 0;
}
