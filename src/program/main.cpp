// The program: options, a display and a working folder first, then the real kit on SDL2 and the
// game, every game recorded; or a recorded game watched or verified. Exit codes: 0 after a
// normal end (the window closed, Exit Game, Ctrl+C or SIGTERM), 1 when something failed (no
// display, a missing file, no screen) or a verified replay differs, 2 for a mistaken command line
// or a replay that cannot be used.
#include "program/CommandLine.h"
#include "platform/sdl/DisplayProbe.h"
#include "platform/kit/FailureWatchKit.h"
#include "platform/sdl/SdlKit.h"
#include "platform/files/UserFolder.h"
#include "platform/sdl/SdlMessageBoxes.h"
#include "program/ReplayCommands.h"
#include "settings/GlowSetting.h"

#include <cstdio>
#include <filesystem>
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
        if (withBox) SdlMessageBoxes::showFailure(folder.error());
        return false;
    }
    if (!folder.note().empty()) std::fprintf(stderr, "Kavoryn: %s\n", folder.note().c_str());
    return true;
}

int verify(const std::string& file) {
    const VerifyOutcome outcome = verifyReplayFile(file);
    if (!outcome.line.empty()) std::printf("%s\n", outcome.line.c_str());
    if (!outcome.message.empty()) std::fprintf(stderr, "kavoryn: %s\n", outcome.message.c_str());
    return outcome.exitCode;
}

// The glow as the command line or else the settings file says; F10 changes it, and the settings
// file remembers what F10 chose.
void prepareGlow(SdlKit& sdl, CommandLine::Glow choice) {
    const GlowSetting setting;
    sdl.setGlow(choice == CommandLine::Glow::Setting ? setting.read() : choice == CommandLine::Glow::On);
    sdl.glowToggled = [setting](bool on) { setting.write(on); };
}

int play(CommandLine::Glow glow) {
    SdlKit sdl;
    prepareGlow(sdl, glow);
    FailureWatchKit watched(sdl);
    playRecorded(watched);
    return watched.failed() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine options = CommandLine::parse(argc, argv);
    switch (options.action) {
    case CommandLine::Action::Help: std::fputs(CommandLine::usage().c_str(), stdout); return 0;
    case CommandLine::Action::Version: std::puts(CommandLine::versionLine().c_str()); return 0;
    case CommandLine::Action::Mistake:
        std::fprintf(stderr, "kavoryn: %s\nTry 'kavoryn --help' for more information.\n", options.mistake.c_str());
        return 2;
    case CommandLine::Action::Verify: // headless: no display needed
        options.file = absoluteFromStart(options.file);
        return enterWorkingFolder(false) ? verify(options.file) : 2;
    case CommandLine::Action::Replay:
    case CommandLine::Action::Play: break;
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
        code = enterWorkingFolder(true) ? watchReplay(options.file, [glow](SdlKit& sdl) { prepareGlow(sdl, glow); }) : 2;
    } else {
        code = enterWorkingFolder(true) ? play(options.glow) : 1;
    }
    DisplayProbe::release();
    return code;
}
