/*
 * Turns the verifier's verdict into an exit code, a result line and a message, and leaves the
 * printing to the caller. A file is loaded first, then takes the same path as a replay already in
 * memory.
 */
#include "program/VerifyCommand.h"

#include "replay/ReplayVerifier.h"

VerifyOutcome verifyReplay(const ReplayFile& replay, bool drawEveryFrame) {
    const Verdict verdict = ReplayVerifier().verify(replay, drawEveryFrame);
    VerifyOutcome outcome;
    outcome.exitCode = verdict.kind == Verdict::Kind::Matches   ? 0
                       : verdict.kind == Verdict::Kind::Differs ? 1
                                                                : 2;
    outcome.line = verdict.line;
    outcome.message = verdict.reason;
    return outcome;
}

VerifyOutcome verifyReplayFile(const std::string& path) {
    ReplayFile replay;
    std::string error;
    if (!ReplayFile::load(path, replay, error)) {
        // exitCode keeps its default of 2, and line stays empty.
        VerifyOutcome outcome;
        outcome.message = "cannot verify " + path + ": " + error;
        return outcome;
    }
    VerifyOutcome outcome = verifyReplay(replay);
    // The verdict's reason does not get the path until here; the message for a differing result is
    // passed on unchanged.
    if (outcome.exitCode == 2)
        outcome.message = "cannot verify " + path + ": " + outcome.message;
    return outcome;
}
