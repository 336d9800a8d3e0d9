#include "objects/Cull.h"

#include "audio/SoundIndexes.h"
#include "audio/SoundManager.h"
#include "objects/Enemy.h"
#include "objects/GameObject.h"
#include "objects/ParticleEmitter.h"
#include "render/Draw.h"

namespace {
constexpr int kMiniSize = 8;

// Dead, or its box has left the arena; a box exactly on the edge from inside is still in.
bool isOut(GameObject& o, const Draw& draw) {
    float left = draw.cameraX;
    float top = draw.cameraY;
    float width = float(draw.width);
    float height = float(draw.height);
    return left > o.x || o.x > left + width - float(o.getWidth()) || top > o.y ||
           o.y > top + height - float(o.getHeight()) || !o.alive;
}

// The three minis go around the purple's corner, each to the front of the list so that the
// pass now walking it never meets them; they move and are culled from the next frame on.
void splitPurple(const GameObject& o, GameState& game, ObjectList& objects) {
    const float offsets[3][2] = {{16.0f, -16.0f}, {0.0f, 32.0f}, {32.0f, 32.0f}};
    for (const auto& offset : offsets) {
        int image = game.findAsset("enemy_purple_mini");
        int deathImage = game.findAsset("particle_purple");
        objects.push_front(std::make_shared<Enemy>(kMiniSize, kMiniSize, o.x + offset[0], o.y + offset[1],
                                                   kPurpleMiniType, image, deathImage));
    }
}
} // namespace

// Shot and escaped objects are treated alike: points, a burst at the corner, the sound for the
// enemy side, and the split of a purple.
bool cullObject(const std::shared_ptr<GameObject>& object, Draw& draw, GameState& game, EmitterList& emitters,
                SoundManager& soundManager, ObjectList& objects) {
    GameObject& o = *object;
    if (!isOut(o, draw))
        return false;

    game.addScore(o.type); // the mode scores nothing for the player and bullets

    auto burst = std::make_shared<ParticleEmitter>(o.x, o.y, 0, o.deathImageIndex, 0.0f);
    burst->explode();
    emitters.push_back(burst);

    if (o.team == kEnemyTeam)
        soundManager.play(kExplosionSound);
    if (o.type == kPurpleType)
        splitPurple(o, game, objects);
    return true;
}
