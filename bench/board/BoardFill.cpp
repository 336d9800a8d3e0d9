// kavoryn_board_fill: puts entries straight into a board's store, as already verified, for the
// benchmark (a million entries) and the page's tests (a few chosen ones). Nothing here passes
// through verification: a board filled this way proves nothing about its scores.
//   kavoryn_board_fill DB COUNT [--one-mode]     COUNT players with one entry in each mode (or
//                                                in Evolved only: COUNT entries on one board)
//   kavoryn_board_fill DB --entry MODE NAME SCORE FRAMES [--entry ...]
#include "board/http/BoardClock.h"
#include "board/store/OpenBoardStore.h"
#include "mode/Mode.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: kavoryn_board_fill DB COUNT | DB --entry MODE NAME SCORE FRAMES [--entry ...]\n");
    return 2;
}

// A fixed sequence, so two fills of the same count hold the same boards.
std::uint32_t nextScore(std::uint64_t& state) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state >> 40) % 500000u;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    std::string error;
    std::unique_ptr<BoardStore> store = openBoardStore(argv[1], error);
    if (!store) {
        std::fprintf(stderr, "kavoryn_board_fill: %s\n", error.c_str());
        return 1;
    }
    std::vector<EntryRecord> batch;
    const std::int64_t now = BoardClock::nowMs();
    if (std::strcmp(argv[2], "--entry") == 0) {
        for (int i = 2; i + 4 < argc && std::strcmp(argv[i], "--entry") == 0; i += 5) {
            EntryRecord e;
            const std::optional<Mode> mode = modeFromName(argv[i + 1]);
            if (!mode)
                return usage();
            e.mode = modeNumber(*mode);
            e.name = argv[i + 2];
            e.score = static_cast<std::uint32_t>(std::strtoul(argv[i + 3], nullptr, 10));
            e.frames = static_cast<std::uint32_t>(std::strtoul(argv[i + 4], nullptr, 10));
            e.submitted = now - 86400000LL * static_cast<std::int64_t>(batch.size());
            batch.push_back(e);
        }
        store->insertVerified(batch);
        return 0;
    }
    const long count = std::strtol(argv[2], nullptr, 10);
    if (count <= 0)
        return usage();
    const int modes = argc > 3 && std::strcmp(argv[3], "--one-mode") == 0 ? 1 : kModeCount;
    std::uint64_t state = 42;
    const auto started = std::chrono::steady_clock::now();
    constexpr long kBatch = 20000;
    for (long first = 0; first < count; first += kBatch) {
        batch.clear();
        for (long i = first; i < std::min(count, first + kBatch); ++i)
            for (int mode = 0; mode < modes; ++mode) {
                EntryRecord e;
                e.mode = mode;
                e.name = "pilot-" + std::to_string(i);
                e.score = nextScore(state);
                e.frames = 600 + e.score % 18000;
                e.submitted = now - i;
                batch.push_back(e);
            }
        store->insertVerified(batch);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("filled %ld players x %d mode(s) in %.1f s\n", count, modes, seconds);
    return 0;
}
