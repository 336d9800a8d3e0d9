// The program: the real kit on SDL2, then the game; or, with a replay option, a recorded game.
#include "platform/ReplayOptions.h"
#include "shell/ReplayCommands.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // --- replays ---
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("Usage: kavoryn [--replay FILE | --verify FILE]\n%s", ReplayOptions::helpText());
            return 0;
        }
    ReplayOptions replays;
    std::string error;
    if (!replays.parse(argc, argv, error)) {
        std::fprintf(stderr, "kavoryn: %s\n", error.c_str());
        return 2;
    }
    if (replays.action == ReplayOptions::Action::Replay) return watchReplay(replays.file);
    if (replays.action == ReplayOptions::Action::Verify) {
        const VerifyOutcome outcome = verifyReplayFile(replays.file);
        if (!outcome.line.empty()) std::printf("%s\n", outcome.line.c_str());
        if (!outcome.message.empty()) std::fprintf(stderr, "kavoryn: %s\n", outcome.message.c_str());
        return outcome.exitCode;
    }
    // --- the game, every game recorded ---
    return playRecorded();
}
