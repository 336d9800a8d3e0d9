// ResultListener: what checking a replayed game needs to know of it, where the last game began,
// in which mode, and its score. Owned by whoever plays the replay back, for that one playback.
#pragma once

#include "replay/GameListener.h"
#include "replay/ReplayPlayer.h"

#include <cstdint>

class ResultListener : public GameListener {
  public:
    explicit ResultListener(const ReplayPlayer& p) : player(p) {}
    void gameStarted(Mode started) override {
        firstFrame = player.framesRun();
        mode = started;
        score = 0;
    }
    void gameFrameRan(std::uint32_t s, bool) override { score = s; }
    void gameEnded(bool) override {}

    const ReplayPlayer& player;   // owned by the caller, outlives this listener
    std::uint32_t firstFrame = 0; // 0 while no game has started
    Mode mode = Mode::Evolved;    // the last game's mode as it was played, once firstFrame is set
    std::uint32_t score = 0;
};
