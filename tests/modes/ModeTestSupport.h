// Helpers for the mode tests: the image lists as the modes must register them, a way to fill an
// asset list by name without image files, a Draw on the headless screen, the objects in the order
// they were created, and Random states chosen for what their next draw selects.
#pragma once

#include "support/KitFixture.h"

#include "modes/GameState.h"
#include "modes/ModeMechanics.h"
#include "numeric/Random.h"
#include "objects/GameObject.h"
#include "render/Asset.h"
#include "render/Draw.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ExpectedImage {
    std::string name;
    std::string file; // under the working folder; empty for the blank asset
};

// Evolved's and Waves' list in index order.
inline std::vector<ExpectedImage> fullModeImages() {
    return {{"", ""},
            {"bullet", "images/bullet.png"},
            {"particle_purple", "images/particle_purple.png"},
            {"particle_blue", "images/particle_blue.png"},
            {"particle_green", "images/particle_green.png"},
            {"particle_orange", "images/particle_orange.png"},
            {"particle_trail", "images/particle_trail.png"},
            {"particle_bullet", "images/particle_bullet.png"},
            {"particle_vyxdeath", "images/particle_vyxdeath.png"},
            {"vyx", "images/Vyx.png"},
            {"enemy_purple", "images/enemy_purple.png"},
            {"enemy_purple_mini", "images/enemy_purple_mini.png"},
            {"enemy_blue", "images/enemy_blue.png"},
            {"enemy_purple", "images/bg_parallax.png"},
            {"enemy_orange", "images/enemy_orange.png"}};
}

// Deadline's: the same without the two orange images.
inline std::vector<ExpectedImage> deadlineImages() {
    std::vector<ExpectedImage> list;
    for (auto& image : fullModeImages()) {
        if (image.name != "particle_orange" && image.name != "enemy_orange")
            list.push_back(image);
    }
    return list;
}

// Registers the names at their indexes without loading anything, for tests that only need lookups.
inline void registerNames(AssetList& assets, const std::vector<ExpectedImage>& images) {
    for (const auto& image : images) {
        auto asset = std::make_shared<Asset>();
        asset->name = image.name;
        asset->index = static_cast<int>(assets.size());
        assets.push_back(asset);
    }
}

// New objects go to the front of the list, so creation order is the list read backwards.
inline std::vector<std::shared_ptr<GameObject>> inCreationOrder(const ObjectList& objects) {
    return {objects.rbegin(), objects.rend()};
}

// A generator state whose next draw satisfies the test; the current state is left as it was.
inline std::uint32_t stateWhoseNextDraw(const std::function<bool(int)>& wanted) {
    std::uint32_t saved = Random::state();
    std::uint32_t found = 0;
    for (std::uint32_t s = 1; found == 0; ++s) {
        Random::setState(s);
        if (wanted(Random::rand()))
            found = s;
    }
    Random::setState(saved);
    return found;
}

inline std::uint32_t stateWhoseNextDrawIs(int modulus, int wanted) {
    return stateWhoseNextDraw([=](int r) { return r % modulus == wanted; });
}

// The next n draws, without consuming them.
inline std::vector<int> peekDraws(int n) {
    std::uint32_t saved = Random::state();
    std::vector<int> draws;
    for (int i = 0; i < n; ++i)
        draws.push_back(Random::rand());
    Random::setState(saved);
    return draws;
}

inline const char* kindName(int type) {
    switch (type) {
    case 2:
        return "purple";
    case 5:
        return "blue";
    case 6:
        return "orange";
    default:
        return "other";
    }
}

// The coin toss as the game reads it: 0..50 blue (type 5), else purple (type 2).
inline int tossedType(int draw) {
    return draw % 100 <= 50 ? 5 : 2;
}

// A fixture with a Draw on the headless 1280 x 720 screen, camera at (0, 0).
class ModeFixture : public KitFixture {
  protected:
    void SetUp() override {
        KitFixture::SetUp();
        draw = std::make_shared<Draw>(std::shared_ptr<GameState>());
    }
    void TearDown() override {
        draw.reset();
        KitFixture::TearDown();
    }

    std::shared_ptr<Draw> draw;
};
