/*
 * Carries out one submission from the command line and maps its outcome to an exit code. The
 * replay, board and name are checked in turn, and the first that fails ends the command through
 * mistake(). The key is loaded or made after those checks, so a bad file or a missing name does
 * not create one. The request then blocks in submitToBoard, and its answer decides what is
 * printed.
 */
#include "submit/SubmitCommand.h"

#include "naming/PlayerNameRule.h"
#include "replay/ReplayFile.h"
#include "settings/Settings.h"
#include "submit/BoardClient.h"
#include "submit/PlayerKey.h"

#include <cstdio>

namespace {

// Returns the exit code so that a failed check can report and leave in one statement.
int mistake(const std::string& what) {
    std::fprintf(stderr, "kavoryn: %s\n", what.c_str());
    return 2;
}

} // namespace

int submitCommand(const SubmitOptions& options) {
    ReplayFile replay;
    std::string reason;
    if (!ReplayFile::load(options.file, replay, reason))
        return mistake("cannot submit " + options.file + ": " + reason);

    Settings settings;
    // Not fatal: the command line may still supply the board and the name.
    if (!settings.load(Settings::defaultPath(), reason))
        std::fprintf(stderr, "kavoryn: %s\n", reason.c_str());
    for (const std::string& warning : settings.warnings)
        std::fprintf(stderr, "kavoryn: %s\n", warning.c_str());
    const std::string board = options.board.empty() ? settings.board : options.board;
    if (board.empty())
        return mistake("no board to submit to: give --board URL or set board in kavoryn.conf");
    if (!Settings::acceptableBoard(board))
        return mistake("the board must be an http:// or https:// address");
    const std::string given = options.name.empty() ? settings.name : options.name;
    if (given.empty())
        return mistake("no name to submit under: give --name NAME or set name in kavoryn.conf");
    std::string name;
    // accept() fills name, and that result is what gets sent, not the text as given.
    if (!PlayerNameRule::accept(given, name, reason))
        return mistake(reason);

    BoardRequest request;
    if (!PlayerKey::loadOrCreate(PlayerKey::defaultPath(), request.key, reason))
        return mistake(reason);
    request.board = board;
    request.name = name;
    // Encoded afresh from the loaded replay rather than copied from the file on disk.
    request.replay = replay.encode();
    const BoardAnswer answer = submitToBoard(request);
    switch (answer.kind) {
    case BoardAnswer::Kind::Accepted:
        std::printf("accepted: %s score %llu, rank %llu (%llu frames, entry %s)\n", answer.mode.c_str(),
                    static_cast<unsigned long long>(answer.score),
                    static_cast<unsigned long long>(answer.rank),
                    static_cast<unsigned long long>(answer.frames), answer.id.c_str());
        return 0;
    case BoardAnswer::Kind::Refused: {
        std::string wait;
        // -1 means the board gave no time; 0 is a real answer and prints "try again in 0 s".
        if (answer.retryAfter >= 0)
            wait = " (try again in " + std::to_string(answer.retryAfter) + " s)";
        std::fprintf(stderr, "kavoryn: refused by the board (HTTP %ld): %s%s\n", answer.status,
                     answer.error.c_str(), wait.c_str());
        return 1;
    }
    // Leaves the switch for the message and exit code 3 at the end.
    case BoardAnswer::Kind::Unreachable:
        break;
    }
    std::fprintf(stderr, "kavoryn: cannot reach the board at %s: %s\n", board.c_str(), answer.error.c_str());
    return 3;
}
