// SdlFramePacer: holds the frame rate to the display's refresh when presenting does not. Trusts
// vsync only while frames really come at the refresh rate (the software renderer claims vsync
// and never waits); otherwise it keeps its own grid of present moments, one period apart. A
// finished frame waits for its moment and is presented then, and the next frame starts a short
// lead before the next moment, so that it reads fresh input and is ready in time. Presenting
// straight after a sleep, rather than after the frame's work, is what keeps it on time when other
// programs want the cores: a thread that has just worked loses its turn to them the moment it
// wakes the display server. It sleeps; it never spins. Owned by SdlKit, on the game's thread.
#pragma once

#include <array>
#include <chrono>
#include <functional>

class SdlFramePacer {
  public:
    using Clock = std::chrono::steady_clock;
    // The time and the sleep, replaceable so that tests can run the pacer on a clock of their own.
    struct Time {
        std::function<Clock::time_point()> now = [] { return Clock::now(); };
        std::function<void(Clock::time_point)> sleepUntil;
    };

    SdlFramePacer();
    explicit SdlFramePacer(Time time);

    // refreshHz 0 or less means unknown (60 is assumed); vsyncClaimed: the renderer says so.
    void start(int refreshHz, bool vsyncClaimed);
    // A frame is finished: sleeps until its moment when pacing itself.
    void waitToPresent();
    // Right after each present.
    void framePresented();
    // Before the game starts its next frame: sleeps until the lead before the next moment.
    void waitToStartFrame();
    // After a long stop (window inactive): the next frame is presented at once and starts a new grid.
    void restart();
    bool pacingItself() const { return !trustVsync; }
    double periodMs() const { return std::chrono::duration<double, std::milli>(period).count(); }
    // How long before its moment the next frame starts (for tests and the log).
    Clock::duration lead() const;

  private:
    static constexpr int kMeasuredFrames = 60;
    // Frames of those whose work the lead leaves out: the slowest, lest one stall sets it.
    static constexpr int kSlowerFrames = 2;
    // Enough for reading the input and a usual frame on a busy machine; grows with the frames.
    static constexpr std::chrono::microseconds kLeastLead{2000};

    Time time;
    Clock::duration period = std::chrono::microseconds(16667);
    bool trustVsync = false;
    Clock::time_point moment{};     // the present moment of the frame being made
    bool haveMoment = false;        // false: present at once and start a new grid
    Clock::time_point frameStart{}; // when the frame was meant to begin
    bool frameStarted = false;
    std::array<Clock::duration, kMeasuredFrames> work{}; // the last frames' time from meant start to finished
    int workNext = 0;
    Clock::time_point measureStart{};
    int framesMeasured = 0;
};
