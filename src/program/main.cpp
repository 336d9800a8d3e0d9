// The program: options, a display and a working folder first, then the real kit on SDL2 and the
// game, every game recorded (new bests sent to a board when the settings ask); or a recorded
// game watched, verified or submitted. Exit codes: 0 after a normal end (the window closed, Exit
// Game, Ctrl+C or SIGTERM), 1 when something failed (no display, a missing file, no screen) or a
// verified replay differs, 2 for a mistaken command line or a replay that cannot be used;
// --submit's own are SubmitCommand's (3: the board unreachable).
#include "platform/files/UserFolder.h"
#include "platform/kit/FailureWatchKit.h"
#include "platform/sdl/DisplayProbe.h"
#include "platform/sdl/SdlKit.h"
#include "platform/sdl/SdlMessageBoxes.h"
#include "program/CommandLine.h"
#include "program/ReplayCommands.h"
#include "settings/Settings.h"
#include "submit/BestSubmitter.h"
#include "submit/SubmitCommand.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

namespace {

// The replay is named relative to where the player started us, before the working folder moves.
std::string absoluteFromStart(const std::string& file) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(file, error);
    return error ? file : path.string();
}

// withBox: the window is still to come, so a player started from a menu, with no terminal, sees
// why nothing opens; headless verification only prints.
bool enterWorkingFolder(bool withBox) {
    UserFolder folder(UserFolder::fromEnvironment());
    if (!folder.prepare() || !folder.enter()) {
        std::fprintf(stderr, "Kavoryn: %s\n", folder.error().c_str());
        if (withBox)
            SdlMessageBoxes::showFailure(folder.error());
        return false;
    }
    if (!folder.note().empty())
        std::fprintf(stderr, "Kavoryn: %s\n", folder.note().c_str());
    return true;
}

int verify(const std::string& file) {
    const VerifyOutcome outcome = verifyReplayFile(file);
    if (!outcome.line.empty())
        std::printf("%s\n", outcome.line.c_str());
    if (!outcome.message.empty())
        std::fprintf(stderr, "kavoryn: %s\n", outcome.message.c_str());
    return outcome.exitCode;
}

// The glow as the command line or else the settings file says; F10 changes it, and the settings
// file remembers what F10 chose.
void prepareGlow(SdlKit& sdl, CommandLine::Glow choice) {
    const std::filesystem::path path = Settings::defaultPath();
    Settings settings;
    std::string reason;
    if (!path.empty() && !settings.load(path, reason))
        std::fprintf(stderr, "Kavoryn: %s\n", reason.c_str());
    sdl.setGlow(choice == CommandLine::Glow::Setting ? settings.glow : choice == CommandLine::Glow::On);
    sdl.glowToggled = [path](bool on) {
        // Read again: the file may have changed since the start, and saving keeps the player's lines.
        Settings latest;
        std::string why;
        if (path.empty() || !latest.load(path, why))
            return;
        latest.glow = on;
        if (!latest.save(path, why))
            std::fprintf(stderr, "Kavoryn: %s\n", why.c_str());
    };
}

// The settings are read here at the start for the submitter of new bests; prepareGlow reads them
// for the glow's first state, and again each time F10 saves it.
std::unique_ptr<BestSubmitter> submitterFromSettings() {
    Settings settings;
    std::string note;
    if (!settings.load(Settings::defaultPath(), note))
        std::fprintf(stderr, "Kavoryn: %s\n", note.c_str());
    for (const std::string& warning : settings.warnings)
        std::fprintf(stderr, "Kavoryn: %s\n", warning.c_str());
    std::unique_ptr<BestSubmitter> submitter = BestSubmitter::fromSettings(settings, note);
    if (!note.empty())
        std::fprintf(stderr, "Kavoryn: %s\n", note.c_str());
    return submitter;
}

int play(CommandLine::Glow glow) {
    const std::unique_ptr<BestSubmitter> submitter = submitterFromSettings();
    SdlKit sdl;
    prepareGlow(sdl, glow);
    FailureWatchKit watched(sdl);
    std::function<void(const ReplayFile&)> newBest;
    if (submitter)
        newBest = [&submitter](const ReplayFile& best) { submitter->newBest(best.encode()); };
    playRecorded(watched, newBest);
    return watched.failed() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine options = CommandLine::parse(argc, argv);
    switch (options.action) {
    case CommandLine::Action::Help:
        std::fputs(CommandLine::usage().c_str(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::puts(CommandLine::versionLine().c_str());
        return 0;
    case CommandLine::Action::Mistake:
        std::fprintf(stderr, "kavoryn: %s\nTry 'kavoryn --help' for more information.\n",
                     options.mistake.c_str());
        return 2;
    case CommandLine::Action::Verify: // headless: no display needed
        options.file = absoluteFromStart(options.file);
        return enterWorkingFolder(false) ? verify(options.file) : 2;
    case CommandLine::Action::Submit: // no display and no game: the board replays it
        return submitCommand({options.file, options.board, options.name});
    case CommandLine::Action::Replay:
    case CommandLine::Action::Play:
        break;
    }

    std::string reason;
    if (!DisplayProbe::available(reason)) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    int code = 1;
    if (options.action == CommandLine::Action::Replay) {
        options.file = absoluteFromStart(options.file);
        const CommandLine::Glow glow = options.glow;
        code = enterWorkingFolder(true)
                   ? watchReplay(options.file, [glow](SdlKit& sdl) { prepareGlow(sdl, glow); })
                   : 2;
    } else {
        code = enterWorkingFolder(true) ? play(options.glow) : 1;
    }
    DisplayProbe::release();
    return code;
}
