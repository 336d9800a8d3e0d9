// SpriteGame: a GameState that only hands out assets built in memory, so Draw's sprite path can be
// tested and benchmarked without image files. Also the helpers that build such assets.
#pragma once

#include "modes/GameState.h"
#include "render/Asset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class SpriteGame : public GameState {
  public:
    bool loadAssets() override { return true; }
    void update(ObjectList&, std::shared_ptr<Draw>&, std::shared_ptr<Player>&,
                std::shared_ptr<SoundManager>&) override {}
    std::shared_ptr<Asset> getAsset(int index) override { return assets.at(index); }
    int findAsset(std::string) override { return 0; }
    int getScore() override { return 0; }
    std::string getScoreFile() override { return ""; }
    bool playerDied(ObjectList&) override { return false; }
    void resetScore() override {}
    bool addScore(int) override { return true; }
    bool drawHud(Draw*) override { return true; }
    void tick(std::shared_ptr<Player>) override {}

    // Appends the asset and returns its index, as a mode's loader would.
    int add(std::shared_ptr<Asset> asset) {
        asset->index = static_cast<int>(assets.size());
        assets.push_back(asset);
        return asset->index;
    }

    std::vector<std::shared_ptr<Asset>> assets{std::make_shared<Asset>()}; // index 0: the blank asset
};

// A w x h image whose pixel (column, row) is colour(column, row) as B,G,R,A.
struct Bgra {
    std::uint8_t b, g, r, a;
};
inline std::shared_ptr<Asset> makeImage(int w, int h, const std::function<Bgra(int, int)>& colour) {
    auto asset = std::make_shared<Asset>();
    asset->width = w;
    asset->height = h;
    asset->pixels.reset(new std::uint8_t[std::size_t(w) * h * 4]);
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column) {
            const Bgra c = colour(column, row);
            std::uint8_t* p = asset->pixels.get() + (std::size_t(row) * w + column) * 4;
            p[0] = c.b;
            p[1] = c.g;
            p[2] = c.r;
            p[3] = c.a;
        }
    return asset;
}

// Opaque pixels that name their own position: blue = column, green = row, red = 1.
inline Bgra positionColour(int column, int row) {
    return {static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), 1, 255};
}
