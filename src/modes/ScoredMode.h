// ScoredMode: what the three game modes hold alike (their images, their points and the name of
// their score file) and the GameState calls that only load, look up or reset those. A mode
// derives from it and adds its own rules; each is owned, as before, by a shared pointer to its
// concrete type, so this base needs no virtual destructor either.
#pragma once

#include "modes/GameState.h"
#include "modes/ModeMechanics.h"

#include <string>

class ScoredMode : public GameState {
  public:
    bool loadAssets() override;
    std::shared_ptr<Asset> getAsset(int index) override;
    int findAsset(std::string name) override;
    int getScore() override;
    std::string getScoreFile() override;
    void resetScore() override;
    bool addScore(int type) override; // pointsForType: nothing for the player and bullets

    AssetList assets;      // index 0 the blank asset, then the mode's images in load order
    std::string scoreFile; // "evolvedScore", "deadlineScore" or "wavesScore"
    int points = 0;

  protected:
    ScoredMode(ModeImages images, std::string scoreFile);
    ~ScoredMode() = default;

  private:
    ModeImages images; // the image list loadAssets loads
};
