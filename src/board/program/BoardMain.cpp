// kavoryn-board: the leaderboard server. Opens the store, serves until SIGTERM or SIGINT, then
// stops taking connections, closes idle and slow ones, lets every answer being made finish
// (verifications included, within the shutdown grace) and exits 0. SIGHUP reopens the log file.
// Exit 1 when the store or the address cannot be had, 2 for a mistaken command line.
#include "board/admin/AdminCommand.h"
#include "board/http/BoardServer.h"
#include "board/program/BoardCommandLine.h"
#include "board/store/OpenBoardStore.h"
#include "board/verify/VerifyWorkerProgram.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string firstFolder(std::initializer_list<const char*> candidates) {
    std::error_code e;
    for (const char* c : candidates)
        if (c && *c && fs::is_directory(c, e))
            return fs::absolute(c, e).string();
    return {};
}

// Defaults for what the command line left out; every folder absolute, since verification moves
// the working folder while it runs.
void fillDefaults(BoardConfig& c) {
    std::error_code e;
    if (c.gameData.empty())
        c.gameData = firstFolder({KAVORYN_BOARD_INSTALLED_DATA, KAVORYN_BOARD_SOURCE_DATA});
    if (c.pageDir.empty())
        c.pageDir = firstFolder({KAVORYN_BOARD_INSTALLED_PAGE, KAVORYN_BOARD_SOURCE_PAGE});
    if (c.webRoot.empty())
        c.webRoot = firstFolder({KAVORYN_BOARD_INSTALLED_WEB, KAVORYN_BOARD_BUILD_WEB});
    for (std::string* dir : {&c.gameData, &c.pageDir, &c.webRoot, &c.logFile})
        if (!dir->empty())
            *dir = fs::absolute(*dir, e).string();
    // A folder without the two pages serves no watching: the board's page then links to none.
    if (!c.webRoot.empty() && (!fs::is_regular_file(fs::path(c.webRoot) / "play.html", e) ||
                               !fs::is_regular_file(fs::path(c.webRoot) / "watch.html", e))) {
        std::fprintf(stderr, "kavoryn-board: %s holds no play.html and watch.html; not serving it\n",
                     c.webRoot.c_str());
        c.webRoot.clear();
    }
    if (c.db.find("://") == std::string::npos)
        c.db = fs::absolute(c.db, e).string();
}

// Every connection is a descriptor: the soft limit (often 1024) would refuse connections long
// before the board's own limit does.
void raiseDescriptorLimit(int connections) {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0)
        return;
    const rlim_t wanted = static_cast<rlim_t>(connections) + 256;
    if (r.rlim_cur >= wanted)
        return;
    r.rlim_cur = r.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, r.rlim_max);
    setrlimit(RLIMIT_NOFILE, &r);
}

} // namespace

int main(int argc, char** argv) {
    // A verifier process this board started (VerifierChild): not a command for people.
    if (argc == 4 && std::string(argv[1]) == "verify-worker" && std::string(argv[2]) == "--game-data")
        return runVerifyWorker(argv[3]);
    if (AdminCommand::handles(argc, argv))
        return AdminCommand::run(argc, argv, stdout, stderr);
    BoardCommandLine line = BoardCommandLine::parse(argc, argv);
    if (line.action == BoardCommandLine::Action::Help) {
        std::fputs((BoardCommandLine::usage() + AdminCommand::usage()).c_str(), stdout);
        return 0;
    }
    if (line.action == BoardCommandLine::Action::Mistake) {
        std::fprintf(stderr, "kavoryn-board: %s\nTry 'kavoryn-board --help' for more information.\n",
                     line.mistake.c_str());
        return 2;
    }
    BoardConfig& config = line.config;
    fillDefaults(config);
    if (config.webRoot.empty())
        std::fprintf(stderr, "kavoryn-board: no browser build found; /play and /watch answer 404\n");

    // Signals are taken by one thread with sigwait, so no handler runs inside the server's code.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    raiseDescriptorLimit(config.http.maxConnections);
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
        for (;;) {
            int which = 0;
            sigwait(&stopSignals, &which);
            if (which != SIGHUP)
                break;
            std::string why;
            if (!server.reopenLog(why))
                std::fprintf(stderr, "kavoryn-board: %s\n", why.c_str());
        }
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
