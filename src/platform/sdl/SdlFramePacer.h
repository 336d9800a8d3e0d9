// SdlFramePacer: holds the frame rate to the display's refresh when presenting does not. Trusts
// vsync only while frames really come at the refresh rate (the software renderer claims vsync
// and never waits); otherwise it sleeps to a steady deadline. It never spins.
#pragma once

#include <chrono>

class SdlFramePacer {
public:
    // refreshHz 0 or less means unknown (60 is assumed); vsyncClaimed: the renderer says so.
    void start(int refreshHz, bool vsyncClaimed);
    // Called right after each present; sleeps what is left of the frame when pacing itself.
    void framePresented();
    // After a long stop (window inactive): the next frame starts a new deadline.
    void restart() { haveDeadline = false, framesMeasured = 0; }
    bool pacingItself() const { return !trustVsync; }
    double periodMs() const { return std::chrono::duration<double, std::milli>(period).count(); }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMeasuredFrames = 60;

    Clock::duration period = std::chrono::microseconds(16667);
    bool trustVsync = false;
    Clock::time_point deadline{};
    bool haveDeadline = false;
    Clock::time_point measureStart{};
    int framesMeasured = 0;
};
