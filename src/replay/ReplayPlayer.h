// ReplayPlayer: a kit that hands the game what a ReplayFile recorded instead of what the devices
// say, and passes the screen, images and texts on to a real kit (an SdlKit to watch, a
// HeadlessKit to verify). Frames before the game's first are run without being presented; from
// there on, at real speed when asked, with Escape in the window ending playback early. update()
// answers false after the recorded last frame, or as soon as the game asks for more than was
// recorded (it no longer does what it did when recorded). When watched in real time, the last
// frame stays on screen for a moment before playback ends.
#pragma once

#include "platform/kit/PassThroughKit.h"
#include "replay/ReplayFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ReplayPlayer : public PassThroughKit {
  public:
    // Both are the caller's and outlive the player. Sets the generator to the recorded state.
    ReplayPlayer(Kit& inner, const ReplayFile& file);

    // Called by update() before each frame with its number (1 for the program's first) and
    // whether anyone will see its picture: the game's frames when presenting, else only the last.
    std::function<void(std::uint32_t frame, bool seen)> beforeFrame;
    bool presenting = false; // present the game's frames through the inner kit (not those before it)
    bool realTime = false;   // and pace them like the recording, with sound only from the game on
                             // and Escape in the window stopping playback
    // Called each time the held last frame is presented (realTime only), after that frame's own
    // texts, to lay more texts over it; given the inner kit. May be empty.
    std::function<void(Kit& window)> overHeldFrame;

    bool update() override;
    void close() override { closed = true; }
    std::uint32_t clock() override;
    void setFont(const std::string& face, int height, int weight) override;
    void drawText(int x, int y, std::uint32_t argb, const std::string& text) override;
    void keyboardState(std::uint8_t keys[kKeyCount]) override;
    void mouseState(MouseState& mouse) override;
    bool controllerState(int index, ControllerState& pad) override;
    MessageAnswer messageBox(const std::string& text, const std::string& title,
                             MessageButtons buttons) override;

    std::uint32_t framesRun() const { return frames; }         // frames begun
    std::uint32_t recordedClock() const { return clockValue; } // ms: the last clock reading handed out
    bool finished() const { return frames == file.sessionFrames && !ranOut; } // every frame ran as recorded
    bool stoppedByViewer() const { return viewerStopped; }
    // Empty while the game reads only what was recorded; else what went wrong and in which frame.
    const std::string& divergence() const { return diverged; }

    // The hash of the buffer as it stands; 0 before the screen opened.
    std::uint64_t screenHash();

  private:
    void runOut(const char* what);
    bool readVarint(std::size_t& at, std::uint32_t& v);
    bool readByte(std::uint8_t& b);
    bool readSigned(std::int32_t& v);
    void paceAndPresent();
    void holdLastFrame();

    const ReplayFile& file; // the caller's
    std::uint32_t frames = 0;
    bool closed = false, viewerStopped = false, ranOut = false;
    bool frameSeen = false; // the frame being run will be presented (or hashed)
    std::string diverged;
    std::size_t clockAt = 0, inputAt = 0;        // read positions in the two streams
    std::uint32_t clockValue = 0, clockLeft = 0; // the current run: reading and how many remain
    std::uint8_t keys[kKeyCount] = {};
    MouseState mouse;
    ControllerState pad;
    struct Text {
        std::string face;
        int height, weight, x, y;
        std::uint32_t argb;
        std::string text;
    };
    std::vector<Text> frameTexts; // the texts of the frame being drawn, shown again while holding
    std::string face;             // the font in force
    int fontHeight = 0, fontWeight = 0;
    bool paceStarted = false;
    std::uint32_t paceRecorded = 0, paceReal = 0; // recorded and inner clocks at the first shown frame
};
