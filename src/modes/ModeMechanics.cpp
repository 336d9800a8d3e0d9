#include "modes/ModeMechanics.h"

#include "objects/GameObject.h"
#include "platform/kit/Kit.h"
#include "render/Asset.h"
#include "render/Draw.h"

#include <cstdint>
#include <cstdio>

namespace {

struct ImageEntry {
    const char* name;
    const char* path;
    bool orangeOnly; // left out of the Deadline list
};

// Load order is index order. The background is registered a second time as "enemy_purple"; since
// lookups take the first match it is never found, but the file must still be there.
const ImageEntry kModeImages[] = {
    {"bullet", "images/bullet.png", false},
    {"particle_purple", "images/particle_purple.png", false},
    {"particle_blue", "images/particle_blue.png", false},
    {"particle_green", "images/particle_green.png", false},
    {"particle_orange", "images/particle_orange.png", true},
    {"particle_trail", "images/particle_trail.png", false},
    {"particle_bullet", "images/particle_bullet.png", false},
    {"particle_vyxdeath", "images/particle_vyxdeath.png", false},
    {"vyx", "images/Vyx.png", false},
    {"enemy_purple", "images/enemy_purple.png", false},
    {"enemy_purple_mini", "images/enemy_purple_mini.png", false},
    {"enemy_blue", "images/enemy_blue.png", false},
    {"enemy_purple", "images/bg_parallax.png", false},
    {"enemy_orange", "images/enemy_orange.png", true},
};

const std::string kTrailName = "particle_trail"; // the one image cut into animation frames

int hudScoreColumn(const Draw& draw) {
    return draw.width / draw.hudColumns + 30;
}

} // namespace

bool loadModeAssets(AssetList& assets, ModeImages images) {
    assets.push_back(std::make_shared<Asset>());
    for (const ImageEntry& entry : kModeImages) {
        if (entry.orangeOnly && images == ModeImages::WithoutOrange)
            continue;
        auto asset = std::make_shared<Asset>();
        assets.push_back(asset);
        if (!asset->load(entry.path, entry.name, static_cast<int>(assets.size()) - 1))
            return false;
        if (asset->name == kTrailName)
            asset->cutFrames();
    }
    return true;
}

int findAssetIn(const AssetList& assets, const std::string& name) {
    for (const auto& asset : assets) {
        if (asset->name == name)
            return asset->index;
    }
    return 0;
}

std::shared_ptr<Asset> assetAt(const AssetList& assets, int index) {
    // A negative index converts to a huge size_t, so .at() rejects it as well.
    return assets.at(static_cast<std::size_t>(index));
}

int pointsForType(int type) {
    switch (type) {
    case kPurpleType:
        return 200;
    case kPurpleMiniType:
        return 25;
    case kBlueType:
        return 100;
    case kOrangeType:
        return 500;
    default:
        return 0;
    }
}

std::string scoreText(int points) {
    // The score is shown as an unsigned 32-bit reading, as "%lu" of it would on the original
    // platform; it never goes negative in play.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lu",
                  static_cast<unsigned long>(static_cast<std::uint32_t>(points)));
    std::string text = digits;
    // Each inserted comma lengthens the text by one, hence the step of four.
    for (std::size_t k = 3; k < text.size(); k += 4)
        text.insert(text.size() - k, ",");
    return text;
}

void clearEnemies(ObjectList& objects) {
    objects.remove_if([](const std::shared_ptr<GameObject>& object) { return object->team == kEnemyTeam; });
}

void drawScoreLabel(const Draw& draw) {
    kit().drawText(hudScoreColumn(draw), 20, hudGreen, "SCORE");
}

void setHudValueFont() {
    kit().setFont("Tahoma", 30, 100);
}

void drawScoreValue(const Draw& draw, int points) {
    kit().drawText(hudScoreColumn(draw), 40, hudGreen, scoreText(points));
}

void setHudLabelFont() {
    kit().setFont("Tahoma", 24, 100);
}
