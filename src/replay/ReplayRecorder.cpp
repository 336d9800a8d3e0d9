/*
 * Records a session by asking the inner kit first and noting what it answered. Clock readings go
 * to one stream as runs; the other answers go to a second one, untagged and in call order, with
 * keyboard, mouse and controller stored as changes. mark() remembers how far both have got, and
 * replay() later cuts them there. A change in how a record is written has to be matched in
 * ReplayPlayer.
 */
#include "replay/ReplayRecorder.h"

#include "numeric/Random.h"
#include "replay/ReplayBytes.h"

#include <limits>

using namespace replaybytes;

namespace {
// About two and six bytes a frame at 60 frames a second: room for well over an hour before the
// buffers grow.
constexpr std::size_t kClockReserve = 512u << 10;
constexpr std::size_t kInputReserve = 2u << 20;

// Three readings of 1016 after a run of 1000 become the bytes 3 and 32, the zigzag form of +16.
void putRun(std::vector<std::uint8_t>& out, std::uint32_t count, std::uint32_t value, std::uint32_t base) {
    putVarint(out, count);
    putVarint(out, zigzag(std::int32_t(value - base))); // wraps with the clock
}
// A signed change, taken modulo 2^32 so no pair of ints can overflow it.
void putDelta(std::vector<std::uint8_t>& out, int now, int before) {
    putVarint(out, zigzag(std::int32_t(std::uint32_t(now) - std::uint32_t(before))));
}
} // namespace

ReplayRecorder::ReplayRecorder(Kit& innerKit) : PassThroughKit(innerKit), startState(Random::state()) {
    clockBytes.reserve(kClockReserve);
    inputBytes.reserve(kInputReserve);
}

bool ReplayRecorder::update() {
    if (!inner.update())
        return false;
    ++frames;
    return true;
}

// Leaves runValue and runCount as they are, so the caller must start a new run at once or this one
// would be written twice.
void ReplayRecorder::flushRun() {
    putRun(clockBytes, runCount, runValue, runBase);
    runBase = runValue;
}

std::uint32_t ReplayRecorder::clock() {
    const std::uint32_t now = inner.clock();
    if (runCount > 0 && now == runValue && runCount < std::numeric_limits<std::uint32_t>::max()) {
        ++runCount;
        return now;
    }
    // No run exists before the first reading, and the player takes a count of 0 for the end of the
    // recording.
    if (runCount > 0)
        flushRun();
    runValue = now;
    runCount = 1;
    return now;
}

void ReplayRecorder::keyboardState(std::uint8_t out[kKeyCount]) {
    inner.keyboardState(out);
    int changed = 0;
    for (int k = 0; k < kKeyCount; ++k) {
        out[k] = out[k] ? 1 : 0; // the contract's flags; a replay stores no other values
        changed += (out[k] != keys[k]);
    }
    // The count precedes the keys, so an unchanged keyboard costs one byte of 0.
    putVarint(inputBytes, std::uint32_t(changed));
    for (int k = 0; k < kKeyCount && changed > 0; ++k) {
        if (out[k] == keys[k])
            continue;
        inputBytes.push_back(std::uint8_t(k)); // toggled
        keys[k] = out[k];
        --changed;
    }
}

void ReplayRecorder::mouseState(MouseState& out) {
    inner.mouseState(out);
    const std::uint8_t buttons = mouseButtons(out);
    // When only x changes, from 100 to 97, the record is the two bytes 1 and 5, -3 being 5 in
    // zigzag.
    const std::uint8_t flags =
        std::uint8_t((out.x != mouse.x ? 1 : 0) | (out.y != mouse.y ? 2 : 0) |
                     (out.wheel != mouse.wheel ? 4 : 0) | (buttons != mouseButtons(mouse) ? 8 : 0));
    inputBytes.push_back(flags);
    if (flags & 1)
        putDelta(inputBytes, out.x, mouse.x);
    if (flags & 2)
        putDelta(inputBytes, out.y, mouse.y);
    if (flags & 4)
        putDelta(inputBytes, out.wheel, mouse.wheel);
    if (flags & 8)
        inputBytes.push_back(buttons);
    mouse = out;
}

bool ReplayRecorder::controllerState(int index, ControllerState& out) {
    const bool connected = inner.controllerState(index, out);
    // pad stays as it was, on the player's side too, so after a reconnection the changes still
    // start from the same record.
    if (!connected) {
        inputBytes.push_back(0);
        return false;
    }
    const std::uint32_t buttons = padButtons(out);
    std::uint8_t flags = 1 | (buttons != padButtons(pad) ? 2 : 0);
    for (int i = 0; i < kPadAxes; ++i)
        if (padAxis(out, i) != padAxis(pad, i))
            flags |= std::uint8_t(4 << i);
    inputBytes.push_back(flags);
    if (flags & 2)
        putVarint(inputBytes, buttons);
    for (int i = 0; i < kPadAxes; ++i)
        if (flags & (4 << i))
            putDelta(inputBytes, padAxis(out, i), padAxis(pad, i));
    pad = out;
    return true;
}

MessageAnswer ReplayRecorder::messageBox(const std::string& text, const std::string& title,
                                         MessageButtons buttons) {
    const MessageAnswer answer = inner.messageBox(text, title, buttons);
    inputBytes.push_back(std::uint8_t(answer));
    return answer;
}

// Copies only the lengths and the open run, which keeps it cheap enough for each frame. The
// streams are only appended to, so an older mark stays valid.
ReplayRecorder::Mark ReplayRecorder::mark() const {
    Mark m;
    m.frame = frames;
    m.clockBytes = clockBytes.size();
    m.inputBytes = inputBytes.size();
    m.runValue = runValue;
    m.runCount = runCount;
    m.runBase = runBase;
    return m;
}

ReplayFile ReplayRecorder::replay(const Mark& end, std::uint32_t firstFrame, Mode mode, std::uint32_t score,
                                  std::uint64_t hash) const {
    ReplayFile file;
    file.mode = mode;
    file.randomState = startState;
    file.sessionFrames = end.frame;
    file.firstFrame = firstFrame;
    file.clockStream.assign(clockBytes.begin(), clockBytes.begin() + std::ptrdiff_t(end.clockBytes));
    // The run that was open at the mark is closed in the copy only. If it held 3 readings then and
    // has 5 by now, the file still gets 3.
    if (end.runCount > 0)
        putRun(file.clockStream, end.runCount, end.runValue, end.runBase);
    file.inputStream.assign(inputBytes.begin(), inputBytes.begin() + std::ptrdiff_t(end.inputBytes));
    file.result.score = score;
    // firstFrame must not be past end.frame, or decode() refuses the file.
    file.result.frames = end.frame - firstFrame + 1;
    file.result.hash = hash;
    return file;
}

std::uint64_t ReplayRecorder::screenHash() {
    const std::uint8_t* pixels = inner.screenBuffer();
    return pixels ? replaybytes::screenHash(pixels, screenBytes) : 0;
}
