// --verify: a replay played headless on the verifier the board and the browser share
// (ReplayVerifier), and its outcome as the command prints it. Nothing here needs SDL's window or
// the SDL kit, so a verifier links without them.
#pragma once

#include "replay/ReplayFile.h"

#include <string>

struct VerifyOutcome {
    int exitCode = 2;    // 0 the recorded result, 1 a different one, 2 the file cannot be used
    std::string line;    // "score N frames F hash H" for 0 and 1
    std::string message; // one line saying what differs or what is wrong with the file
};
// Plays the replay headless as fast as it goes, drawing only the last frame (every frame when
// drawEveryFrame, the slow reference), in a throw-away folder beside the working folder's data.
VerifyOutcome verifyReplay(const ReplayFile& replay, bool drawEveryFrame = false);
VerifyOutcome verifyReplayFile(const std::string& path);
