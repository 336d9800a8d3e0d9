#include "submit/BoardClient.h"

// Debian has no libcurl for MinGW, and this build has no HTTP client of its own yet: every
// submission is reported unreachable, so --submit exits as it does without a network and new
// bests stay pending for a build that can send them.
BoardAnswer submitToBoard(const BoardRequest&) {
    BoardAnswer answer;
    answer.kind = BoardAnswer::Kind::Unreachable;
    answer.error = "this Windows build cannot send games to a board yet";
    return answer;
}
