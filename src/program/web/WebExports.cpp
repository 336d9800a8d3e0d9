// The module's entry points, called by the pages (web/game/*.js) and by verify.mjs under node:
// playing, watching and verifying, each one session at a time, since the game has one kit and
// one generator per process. Paths name files in the module's file system, which the caller fills.
#include "platform/web/WebKit.h"
#include "program/web/WebPlaySession.h"
#include "program/web/WebWatchSession.h"
#include "replay/ReplayVerifier.h"

#include <emscripten.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

WebKit& pageKit() {
    static WebKit kit; // made at the first call, so its clock starts with the page's game
    return kit;
}

std::unique_ptr<WebPlaySession> playing;
ReplayFile watchedReplay;
std::unique_ptr<WebWatchSession> watching;
std::string lastMessage; // why the last start failed, for the page to show

} // namespace

extern "C" {

// --- playing ---

// Starts the game in folder (the page's saved files, with images/ and sounds/ beside them).
EMSCRIPTEN_KEEPALIVE int kvPlayStart(const char* folder) {
    watching.reset();
    playing.reset();
    if (chdir(folder) != 0) {
        lastMessage = std::string("cannot enter ") + folder;
        return 0;
    }
    playing = std::make_unique<WebPlaySession>(pageKit());
    return 1;
}

// One game frame; 0 once the game has closed.
EMSCRIPTEN_KEEPALIVE int kvPlayFrame() {
    if (!playing)
        return 0;
    if (playing->frame())
        return 1;
    playing.reset();
    return 0;
}

EMSCRIPTEN_KEEPALIVE void kvPlayStop() {
    playing.reset();
}

// --- input, from the page ---

EMSCRIPTEN_KEEPALIVE void kvKey(int virtualKey, int down) {
    pageKit().keyChanged(virtualKey, down != 0);
}
EMSCRIPTEN_KEEPALIVE void kvPointer(int x, int y, int stageWidth, int stageHeight) {
    pageKit().pointerMoved(x, y, stageWidth, stageHeight);
}
EMSCRIPTEN_KEEPALIVE void kvButtons(int buttons) {
    pageKit().buttonsChanged(buttons);
}
EMSCRIPTEN_KEEPALIVE void kvActive(int active) {
    pageKit().setActive(active != 0);
}
// The clock the game reads, in ms: the page's tests watch it stand still while the tab is hidden.
EMSCRIPTEN_KEEPALIVE double kvClock() {
    return pageKit().clock();
}

// The standard gamepad's buttons as ControllerState fields: bit i is the field in this order.
EMSCRIPTEN_KEEPALIVE void kvController(int connected, int buttons, int leftTrigger, int rightTrigger, int lx,
                                       int ly, int rx, int ry) {
    ControllerState pad;
    bool* const bits[] = {
        &pad.a,        &pad.b,        &pad.x,         &pad.y,          &pad.leftShoulder, &pad.rightShoulder,
        &pad.back,     &pad.start,    &pad.leftThumb, &pad.rightThumb, &pad.dpadUp,       &pad.dpadDown,
        &pad.dpadLeft, &pad.dpadRight};
    for (int i = 0; i < int(sizeof bits / sizeof bits[0]); ++i)
        *bits[i] = (buttons >> i) & 1;
    pad.leftTrigger = leftTrigger;
    pad.rightTrigger = rightTrigger;
    pad.thumbLX = lx;
    pad.thumbLY = ly;
    pad.thumbRX = rx;
    pad.thumbRY = ry;
    pageKit().setController(connected != 0, pad);
}

// --- watching ---

// Loads the replay at path and starts it; 0 (and kvMessage says why) when it cannot be used.
EMSCRIPTEN_KEEPALIVE int kvWatchStart(const char* dataFolder, const char* path) {
    playing.reset();
    watching.reset();
    std::string error;
    watchedReplay = ReplayFile();
    if (!ReplayFile::load(path, watchedReplay, error)) {
        lastMessage = error;
        return 0;
    }
    if (chdir(dataFolder) != 0) {
        lastMessage = std::string("cannot enter ") + dataFolder;
        return 0;
    }
    watching = std::make_unique<WebWatchSession>(pageKit(), watchedReplay);
    return 1;
}

// Runs up to count frames ahead of the game; 1 while more remain before it.
EMSCRIPTEN_KEEPALIVE int kvWatchUnseen(int count) {
    return watching && watching->runUnseen(count) ? 1 : 0;
}
// Runs and shows the next frame of the game; 0 once the recording has ended.
EMSCRIPTEN_KEEPALIVE int kvWatchFrame() {
    return watching && watching->frame() ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE double kvWatchClock() {
    return watching ? watching->recordedClock() : 0;
}
EMSCRIPTEN_KEEPALIVE double kvWatchFramesRun() {
    return watching ? watching->framesRun() : 0;
}
EMSCRIPTEN_KEEPALIVE double kvWatchFirstFrame() {
    return watching ? watchedReplay.firstFrame : 0;
}
EMSCRIPTEN_KEEPALIVE double kvWatchSessionFrames() {
    return watching ? watchedReplay.sessionFrames : 0;
}
EMSCRIPTEN_KEEPALIVE double kvWatchScore() {
    return watching ? watching->score() : 0;
}
EMSCRIPTEN_KEEPALIVE double kvWatchGameFrames() {
    return watching ? watching->gameFrames() : 0;
}
EMSCRIPTEN_KEEPALIVE double kvWatchRecordedScore() {
    return watching ? watchedReplay.result.score : 0;
}
EMSCRIPTEN_KEEPALIVE int kvWatchMode() {
    return watching ? modeNumber(watchedReplay.mode) : -1;
} // 0 Evolved, 1 Deadline, 2 Waves
EMSCRIPTEN_KEEPALIVE int kvWatchDiverged() {
    return watching && watching->wentItsOwnWay() ? 1 : 0;
}
// The buffer's hash as --verify prints it (16 hex digits); valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* kvWatchHash() {
    static char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, watching ? watching->screenHash() : 0);
    return text;
}
EMSCRIPTEN_KEEPALIVE void kvWatchStop() {
    watching.reset();
}
// Seeking: kvWatchSeekStart begins the loaded replay again (only forward is cheap); each
// kvWatchSeekRun then runs up to count frames unseen toward `target`, 1 while more remain.
// The picture of the target is in the buffer once it answers 0; the next kvWatchFrame shows it.
EMSCRIPTEN_KEEPALIVE void kvWatchSeekStart() {
    if (!watching)
        return;
    watching.reset(); // before the next is made: one World and one installed kit at a time
    watching = std::make_unique<WebWatchSession>(pageKit(), watchedReplay);
}
EMSCRIPTEN_KEEPALIVE int kvWatchSeekRun(double target, int count) {
    return watching && watching->runUnseenTo(std::uint32_t(target), count) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* kvMessage() {
    return lastMessage.c_str();
}

// --- verifying (node) ---

// kavoryn --verify FILE from the data folder: the same lines on standard output and error, the
// same exit code (as the desktop's verifyReplayFile words them).
EMSCRIPTEN_KEEPALIVE int kvVerify(const char* dataFolder, const char* path) {
    if (chdir(dataFolder) != 0) {
        std::fprintf(stderr, "Kavoryn: cannot enter %s\n", dataFolder);
        return 2;
    }
    ReplayFile replay;
    std::string error;
    int code = 2;
    std::string line, message;
    if (!ReplayFile::load(path, replay, error)) {
        message = std::string("cannot verify ") + path + ": " + error;
    } else {
        const Verdict verdict = ReplayVerifier().verify(replay);
        code = verdict.kind == Verdict::Kind::Matches ? 0 : verdict.kind == Verdict::Kind::Differs ? 1 : 2;
        line = verdict.line;
        message = code == 2 ? std::string("cannot verify ") + path + ": " + verdict.reason : verdict.reason;
    }
    if (!line.empty())
        std::printf("%s\n", line.c_str());
    if (!message.empty())
        std::fprintf(stderr, "kavoryn: %s\n", message.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    return code;
}

} // extern "C"
