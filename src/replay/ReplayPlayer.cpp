/*
 * Replays a session by answering the game from the two recorded streams while the inner kit draws.
 * Each update() first presents the frame just finished, if it is to be shown, then decides whether
 * another one runs. The input stream carries no tags saying what a record is, so the game must ask
 * for keyboard, mouse, controller and message boxes in the recorded order. A read that fails sets
 * ranOut, after which nothing more is read and the next update() ends playback.
 */
#include "replay/ReplayPlayer.h"

#include "numeric/Random.h"
#include "platform/kit/VirtualKeys.h"
#include "platform/mixer/AudioSystem.h"
#include "replay/ReplayBytes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

using namespace replaybytes;

namespace {
constexpr std::uint32_t kHoldMs = 2000; // how long the last frame stays when watched
} // namespace

ReplayPlayer::ReplayPlayer(Kit& innerKit, const ReplayFile& replay) : PassThroughKit(innerKit), file(replay) {
    Random::setState(file.randomState);
}

// Only the first shortage is kept, with its frame; later ones would hide the cause.
void ReplayPlayer::runOut(const char* what) {
    if (ranOut)
        return;
    ranOut = true;
    diverged = std::string("the game asked for more ") + what + " than was recorded, in frame " +
               std::to_string(frames);
}

bool ReplayPlayer::update() {
    // frames still counts the frame drawn since the last call, so this shows that one and not the
    // next.
    const bool lastShown = presenting && frames >= file.firstFrame;
    if (lastShown)
        paceAndPresent();
    if (closed || viewerStopped || ranOut || frames >= file.sessionFrames) {
        if (realTime && !closed && !viewerStopped && frames >= file.firstFrame)
            holdLastFrame();
        // Effects of the frames run unheard could still be sounding; the mute never outlives playback.
        if (realTime)
            AudioSystem::setMasterVolume(1.0f);
        return false;
    }
    ++frames;
    // Cleared only now because holdLastFrame() above draws these texts again.
    frameTexts.clear();
    frameSeen = presenting ? frames >= file.firstFrame : frames == file.sessionFrames;
    // The frames run ahead of the game are not heard either.
    if (realTime)
        AudioSystem::setMasterVolume(frames >= file.firstFrame ? 1.0f : 0.0f);
    if (beforeFrame)
        beforeFrame(frames, frameSeen);
    return true;
}

void ReplayPlayer::paceAndPresent() {
    // The recorded clock says when the frame was shown; the inner clock stands still while the
    // window is inactive, so a minimised replay resumes where it stopped.
    if (!realTime) {
        if (!inner.update())
            viewerStopped = true;
        return;
    }
    // The first shown frame only sets both starting points, so the time the unseen frames took is
    // not waited for.
    if (!paceStarted) {
        paceStarted = true;
        paceRecorded = clockValue;
        paceReal = inner.clock();
    }
    for (;;) {
        // Differences from the starting points wrap with the clocks. With 50 ms recorded and 35
        // passed it sleeps 15; with 60 passed the signed result is -10 and the frame goes out at
        // once.
        const std::uint32_t due = clockValue - paceRecorded, real = inner.clock() - paceReal;
        if (std::int32_t(due - real) <= 0)
            break;
        // Short naps reread the inner clock, which may have stopped in the meantime.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<std::uint32_t>(due - real, 20)));
    }
    if (!inner.update()) {
        viewerStopped = true;
        return;
    }
    std::uint8_t viewerKeys[kKeyCount];
    inner.keyboardState(viewerKeys);
    if (viewerKeys[kKeyEscape])
        viewerStopped = true;
}

void ReplayPlayer::holdLastFrame() {
    const std::uint32_t until = inner.clock() + kHoldMs;
    while (!viewerStopped && std::int32_t(until - inner.clock()) > 0) {
        // The kit shows a text for one frame only: the last frame's are drawn again each time.
        for (const Text& t : frameTexts) {
            inner.setFont(t.face, t.height, t.weight);
            inner.drawText(t.x, t.y, t.argb, t.text);
        }
        if (overHeldFrame)
            overHeldFrame(inner);
        if (!inner.update())
            viewerStopped = true;
        std::uint8_t viewerKeys[kKeyCount];
        inner.keyboardState(viewerKeys);
        if (viewerKeys[kKeyEscape])
            viewerStopped = true;
    }
}

void ReplayPlayer::setFont(const std::string& f, int height, int weight) {
    // Remembered in unseen frames too, as a later text may rely on a font set there.
    face = f;
    fontHeight = height;
    fontWeight = weight;
    inner.setFont(f, height, weight);
}

void ReplayPlayer::drawText(int x, int y, std::uint32_t argb, const std::string& text) {
    // Texts of frames nobody sees would pile up in the kit until the next present.
    if (!frameSeen)
        return;
    if (realTime)
        frameTexts.push_back({face, fontHeight, fontWeight, x, y, argb, text});
    inner.drawText(x, y, argb, text);
}

bool ReplayPlayer::readVarint(std::size_t& at, std::uint32_t& v) {
    // The stream is chosen by the address of the position, so callers must pass the member itself;
    // a copy of clockAt would read from the input stream.
    const auto& stream = &at == &clockAt ? file.clockStream : file.inputStream;
    return getVarint(stream.data(), stream.size(), at, v);
}

bool ReplayPlayer::readByte(std::uint8_t& b) {
    if (inputAt >= file.inputStream.size())
        return false;
    b = file.inputStream[inputAt++];
    return true;
}

bool ReplayPlayer::readSigned(std::int32_t& v) {
    std::uint32_t raw = 0;
    if (!readVarint(inputAt, raw))
        return false;
    v = unzigzag(raw);
    return true;
}

// Readings are stored as runs: count 3 and delta 32 mean that three calls in a row answer 16 ms
// more than the run before. A count of 0 is never recorded and ends playback like missing bytes.
std::uint32_t ReplayPlayer::clock() {
    if (clockLeft == 0 && !ranOut) {
        std::uint32_t count = 0, delta = 0;
        if (!readVarint(clockAt, count) || count == 0 || !readVarint(clockAt, delta)) {
            runOut("clock readings");
            return clockValue;
        }
        clockValue += std::uint32_t(unzigzag(delta));
        clockLeft = count;
    }
    if (clockLeft > 0)
        --clockLeft;
    return clockValue;
}

// A record lists just the keys that flipped, so a key listed in two records goes down and then up
// again. After a shortage the last known keys are handed out.
void ReplayPlayer::keyboardState(std::uint8_t out[kKeyCount]) {
    std::uint32_t changed = 0;
    if (!ranOut && (!readVarint(inputAt, changed) || changed > kKeyCount))
        runOut("keyboard records");
    for (std::uint32_t i = 0; i < changed && !ranOut; ++i) {
        std::uint8_t key = 0;
        if (!readByte(key))
            runOut("keyboard records");
        else
            keys[key] ^= 1;
    }
    std::copy(keys, keys + kKeyCount, out);
}

void ReplayPlayer::mouseState(MouseState& out) {
    std::uint8_t flags = 0;
    if (!ranOut && !readByte(flags))
        runOut("mouse records");
    std::int32_t d = 0;
    // Flag bits 1, 2, 4 and 8 stand for x, y, wheel and buttons, read in the order they were
    // written. Flags of 5 change x and wheel, and the other fields keep their values.
    auto apply = [&](int bit, int& field) {
        if (!(flags & bit) || ranOut)
            return;
        if (!readSigned(d))
            runOut("mouse records");
        else
            field = int(std::uint32_t(field) + std::uint32_t(d));
    };
    apply(1, mouse.x);
    apply(2, mouse.y);
    apply(4, mouse.wheel);
    std::uint8_t buttons = 0;
    if ((flags & 8) && !ranOut) {
        if (!readByte(buttons))
            runOut("mouse records");
        else
            setMouseButtons(mouse, buttons);
    }
    out = mouse;
}

// Bit 1 means connected, bit 2 that the buttons follow, and 4 to 128 the six axes in turn, which
// fills the byte. The index is not used: records come back in the order of the calls.
bool ReplayPlayer::controllerState(int, ControllerState& out) {
    std::uint8_t flags = 0;
    if (!ranOut && !readByte(flags))
        runOut("controller records");
    if (!(flags & 1) || ranOut)
        return false;
    std::uint32_t buttons = 0;
    if (flags & 2) {
        if (!readVarint(inputAt, buttons))
            runOut("controller records");
        else
            setPadButtons(pad, buttons);
    }
    for (int i = 0; i < kPadAxes && !ranOut; ++i) {
        std::int32_t d = 0;
        if (!(flags & (4 << i)))
            continue;
        if (!readSigned(d))
            runOut("controller records");
        else
            padAxis(pad, i) = int(std::uint32_t(padAxis(pad, i)) + std::uint32_t(d));
    }
    out = pad;
    return true;
}

MessageAnswer ReplayPlayer::messageBox(const std::string& text, const std::string& title,
                                       MessageButtons buttons) {
    // The game's OK boxes report a missing file: worth saying even though the answer is recorded.
    if (buttons == MessageButtons::Ok)
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::uint8_t answer = 0;
    const MessageAnswer fallback = buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
    if (ranOut || !readByte(answer)) {
        runOut("message box answers");
        return fallback;
    }
    // A stored number above that of No is replaced by the fallback.
    return answer <= std::uint8_t(MessageAnswer::No) ? MessageAnswer(answer) : fallback;
}

std::uint64_t ReplayPlayer::screenHash() {
    const std::uint8_t* pixels = inner.screenBuffer();
    return pixels ? replaybytes::screenHash(pixels, screenBytes) : 0;
}
