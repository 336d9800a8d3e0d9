// The program: options, a display and a working folder first, then the real kit on SDL2 and the
// game. Exit codes: 0 after a normal end (the window closed, Exit Game, Ctrl+C or SIGTERM), 1
// when something failed (no display, a missing file, no screen), 2 for a mistaken command line.
#include "platform/CommandLine.h"
#include "platform/DisplayProbe.h"
#include "platform/FailureWatchKit.h"
#include "platform/SdlKit.h"
#include "platform/UserFolder.h"
#include "shell/Entry.h"

#include <cstdio>

int main(int argc, char** argv) {
    const CommandLine options = CommandLine::parse(argc, argv);
    switch (options.action) {
    case CommandLine::Action::Help: std::fputs(CommandLine::usage().c_str(), stdout); return 0;
    case CommandLine::Action::Version: std::puts(CommandLine::versionLine().c_str()); return 0;
    case CommandLine::Action::Mistake:
        std::fprintf(stderr, "kavoryn: %s\nTry 'kavoryn --help' for more information.\n", options.mistake.c_str());
        return 2;
    case CommandLine::Action::Play: break;
    }

    std::string reason;
    if (!DisplayProbe::available(reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    UserFolder folder(UserFolder::fromEnvironment());
    if (!folder.prepare() || !folder.enter()) {
        std::fprintf(stderr, "Kavoryn: %s\n", folder.error().c_str());
        return 1;
    }
    if (!folder.note().empty()) std::fprintf(stderr, "Kavoryn: %s\n", folder.note().c_str());

    SdlKit sdl;
    FailureWatchKit watched(sdl);
    installKit(&watched);
    runGame();
    installKit(nullptr);
    return watched.failed() ? 1 : 0;
}
