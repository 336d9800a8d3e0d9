/*
 * Keeps a mode's assets and points: loadAssets passes the asset list to loadModeAssets, getAsset
 * and findAsset search that same list, and addScore accumulates points until resetScore.
 */
#include "modes/ScoredMode.h"

#include <utility>

ScoredMode::ScoredMode(ModeImages images, std::string scoreFile)
    : scoreFile(std::move(scoreFile)), images(images) {}

bool ScoredMode::loadAssets() {
    return loadModeAssets(assets, images);
}

std::shared_ptr<Asset> ScoredMode::getAsset(int index) {
    return assetAt(assets, index);
}

int ScoredMode::findAsset(std::string name) {
    return findAssetIn(assets, name);
}

int ScoredMode::getScore() {
    return points;
}

std::string ScoredMode::getScoreFile() {
    return scoreFile;
}

void ScoredMode::resetScore() {
    points = 0;
}

bool ScoredMode::addScore(int type) {
    points += pointsForType(type);
    return true;
}
