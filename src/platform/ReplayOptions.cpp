/*
 * Scans the command line once from left to right, storing the chosen action and its file and
 * counting what it does not recognise. action also records that an option was already seen, so one
 * object serves for one parse.
 */
#include "platform/ReplayOptions.h"

#include <cstring>

bool ReplayOptions::parse(int argc, const char* const* argv, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool replay = std::strcmp(arg, "--replay") == 0, verify = std::strcmp(arg, "--verify") == 0;
        if (!replay && !verify) {
            ++others;
            continue;
        }
        if (action != Action::Play) {
            error = "give one of --replay and --verify, once";
            return false;
        }
        // An empty FILE is refused like a missing one. Other words are taken as they are:
        // "--replay --verify" replays a file named --verify.
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            error = std::string(arg) + " needs a replay FILE";
            return false;
        }
        action = replay ? Action::Replay : Action::Verify;
        // Steps past FILE so that the loop does not count it in others.
        file = argv[++i];
    }
    return true;
}

const char* ReplayOptions::helpText() {
    return "  --replay FILE   watch a recorded game (.kvr) in the window at its real speed;\n"
           "                  Escape ends it early\n"
           "  --verify FILE   play a recorded game headless as fast as possible and print\n"
           "                  'score N frames F hash H'; exit 0 when that is the recorded\n"
           "                  result, 1 when it differs, 2 when the file cannot be used\n"
           "Every game is recorded to lastGame.kvr in the working folder, and the best\n"
           "finished game of each mode to evolvedBest.kvr, deadlineBest.kvr, wavesBest.kvr.\n";
}
