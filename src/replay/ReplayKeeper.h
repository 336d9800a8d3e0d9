// ReplayKeeper: turns what a ReplayRecorder holds into files when games end: lastGame.kvr after
// every game, and <mode>Best.kvr when a finished game beats the score that file recorded. Lives
// beside the recorder in main for the whole session; a file that cannot be written is reported
// on standard error and play carries on.
#pragma once

#include "replay/GameListener.h"
#include "replay/ReplayRecorder.h"

#include <functional>
#include <string>

class ReplayKeeper : public GameListener {
  public:
    // Files go into folder ("" for the working folder). The recorder outlives the keeper.
    ReplayKeeper(ReplayRecorder& recorder, std::string folder = "");

    void gameStarted(Mode mode) override;
    void gameFrameRan(std::uint32_t score, bool handedOver) override;
    void gameEnded(bool gameOver) override;

    // Called on the game's thread right after a new best was written, with that replay; must
    // return at once (a submitter hands it to its own thread).
    std::function<void(const ReplayFile&)> onNewBest;

    std::string pathOf(const std::string& name) const;
    static std::string bestName(Mode mode); // "evolvedBest.kvr" ...

  private:
    void write(const ReplayFile& file, const std::string& name);

    ReplayRecorder& recorder;
    std::string folder;
    Mode mode = Mode::Evolved;    // of the game being played
    std::uint32_t firstFrame = 0; // the frame that started the game
    ReplayRecorder::Mark last;    // after the game's latest frame
    std::uint32_t score = 0;
    std::uint64_t hash = 0;
    bool hashed = false; // hash belongs to the frame at `last`
};
