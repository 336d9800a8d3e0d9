// ReplayRecorder: a kit that passes every call on to the real one and keeps, in memory, what the
// game read back: every clock reading, keyboard, mouse and controller record and message box
// answer, each as a change from the one before. Owned by main for the whole session; a replay of
// any game in it is the session's start up to that game's last frame (replay()).
// Allocates only while its buffers grow past what the constructor reserved (well over an hour).
#pragma once

#include "platform/kit/PassThroughKit.h"
#include "replay/ReplayFile.h"

#include <cstdint>
#include <vector>

class ReplayRecorder : public PassThroughKit {
  public:
    // The inner kit is owned by the caller and outlives this one. Takes the generator's state now,
    // so construct it before the game draws its first random number.
    explicit ReplayRecorder(Kit& inner);

    bool update() override;
    std::uint32_t clock() override;
    void keyboardState(std::uint8_t keys[kKeyCount]) override;
    void mouseState(MouseState& mouse) override;
    bool controllerState(int index, ControllerState& pad) override;
    MessageAnswer messageBox(const std::string& text, const std::string& title,
                             MessageButtons buttons) override;

    // A point in the session: everything recorded up to now.
    struct Mark {
        std::uint32_t frame = 0; // frames begun so far
        std::size_t clockBytes = 0, inputBytes = 0;
        std::uint32_t runValue = 0, runCount = 0, runBase = 0; // the clock run not yet written out
    };
    // Frames begun so far: update() calls that answered true.
    std::uint32_t frame() const { return frames; }
    Mark mark() const;
    // The session from its start to `end` as the replay of the game that began in firstFrame.
    ReplayFile replay(const Mark& end, std::uint32_t firstFrame, Mode mode, std::uint32_t score,
                      std::uint64_t hash) const;

    // The hash of the buffer as it stands; 0 before the screen opened.
    std::uint64_t screenHash();

  private:
    void flushRun();

    std::uint32_t startState; // the generator when recording began
    std::uint32_t frames = 0;
    std::vector<std::uint8_t> clockBytes; // runs written out
    std::vector<std::uint8_t> inputBytes;
    std::uint32_t runValue = 0;        // the reading being repeated
    std::uint32_t runCount = 0;        // how often so far; 0 before the first reading
    std::uint32_t runBase = 0;         // the previous run's reading, which the delta is taken from
    std::uint8_t keys[kKeyCount] = {}; // the last records handed out, the base of the next change
    MouseState mouse;
    ControllerState pad;
};
