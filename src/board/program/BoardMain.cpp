// kavoryn-board: the leaderboard server. Opens the store, serves until SIGTERM or SIGINT, then
// stops taking connections, lets every answer in flight finish (verifications included) and
// exits 0. Exit 1 when the store or the address cannot be had, 2 for a mistaken command line.
#include "board/admin/AdminCommand.h"
#include "board/http/BoardServer.h"
#include "board/program/BoardCommandLine.h"
#include "board/store/OpenBoardStore.h"
#include "board/verify/VerifyWorkerProgram.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string firstFolder(std::initializer_list<const char*> candidates) {
    std::error_code e;
    for (const char* c : candidates)
        if (c && *c && fs::is_directory(c, e)) return fs::absolute(c, e).string();
    return {};
}

// Defaults for what the command line left out; every folder absolute, since verification moves
// the working folder while it runs.
void fillDefaults(BoardConfig& c) {
    std::error_code e;
    if (c.gameData.empty()) c.gameData = firstFolder({KAVORYN_BOARD_INSTALLED_DATA, KAVORYN_BOARD_SOURCE_DATA});
    if (c.pageDir.empty()) c.pageDir = firstFolder({KAVORYN_BOARD_INSTALLED_PAGE, KAVORYN_BOARD_SOURCE_PAGE});
    if (c.webRoot.empty()) c.webRoot = firstFolder({KAVORYN_BOARD_INSTALLED_WEB, KAVORYN_BOARD_BUILD_WEB});
    for (std::string* dir : {&c.gameData, &c.pageDir, &c.webRoot})
        if (!dir->empty()) *dir = fs::absolute(*dir, e).string();
    if (c.db.find("://") == std::string::npos) c.db = fs::absolute(c.db, e).string();
}

} // namespace

int main(int argc, char** argv) {
    // A verifier process this board started (VerifierChild): not a command for people.
    if (argc == 4 && std::string(argv[1]) == "verify-worker" && std::string(argv[2]) == "--game-data")
        return runVerifyWorker(argv[3]);
    if (AdminCommand::handles(argc, argv)) return AdminCommand::run(argc, argv, stdout, stderr);
    BoardCommandLine line = BoardCommandLine::parse(argc, argv);
    if (line.action == BoardCommandLine::Action::Help) {
        std::fputs((BoardCommandLine::usage() + AdminCommand::usage()).c_str(), stdout);
        return 0;
    }
    if (line.action == BoardCommandLine::Action::Mistake) {
        std::fprintf(stderr, "kavoryn-board: %s\nTry 'kavoryn-board --help' for more information.\n", line.mistake.c_str());
        return 2;
    }
    BoardConfig& config = line.config;
    fillDefaults(config);
    if (config.webRoot.empty()) std::fprintf(stderr, "kavoryn-board: no browser build found; /play and /watch answer 404\n");

    // Signals are taken by one thread with sigwait, so no handler runs inside the server's code.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    std::unique_ptr<BoardStore> store = openBoardStore(config.db, error);
    if (!store) {
        std::fprintf(stderr, "kavoryn-board: %s\n", error.c_str());
        return 1;
    }
    BoardServer server(config, *store, stdout);
    if (!server.start(error)) {
        std::fprintf(stderr, "kavoryn-board: %s\n", error.c_str());
        return 1;
    }
    std::printf("kavoryn-board: serving http://%s:%d/ (game data %s)\n", config.host.c_str(), server.port(),
                config.gameData.c_str());
    std::fflush(stdout);
    std::thread signals([&server, stopSignals] {
        int which = 0;
        sigwait(&stopSignals, &which);
        server.stop();
    });
    server.run();
    std::printf("kavoryn-board: stopped\n");
    // The signal thread has returned unless run() ended on its own (the socket failed).
    if (signals.joinable()) {
        pthread_kill(signals.native_handle(), SIGTERM);
        signals.join();
    }
    return 0;
}
