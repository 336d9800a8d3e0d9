// The game branch of World::frame, one step per function in the order gameFrame runs them:
// time, input and firing, movement and trails, pause, the mode, camera and grid, particles, the
// object pass, the player's death, the cull and the HUD.
#include "numeric/Trig.h"
#include "shell/World.h"

#include "audio/SoundIndexes.h"
#include "audio/SoundManager.h"
#include "input/ControlInput.h"
#include "menus/GameOverMenu.h"
#include "menus/PauseMenu.h"
#include "numeric/Random.h"
#include "objects/Bullet.h"
#include "objects/GameObject.h"
#include "objects/ObjectPass.h"
#include "objects/ParticleEmitter.h"
#include "objects/Player.h"
#include "platform/kit/Kit.h"
#include "platform/kit/VirtualKeys.h"
#include "render/Draw.h"
#include "scores/HighScores.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int kKeySpeed = 3;        // px per delta unit on one axis (2 + 2 on a diagonal)
constexpr int kLeftDeadZone = 7849; // per axis, XInput's published values
constexpr int kRightDeadZone = 8689;
constexpr int kEdgeMargin = 5;               // px the ship keeps from the arena's edges
constexpr std::uint32_t kFireInterval = 100; // ms between volleys
constexpr int kTrailKind = 1;

bool outsideDeadZone(int x, int y, int deadZone) {
    return x < -deadZone || x > deadZone || y < -deadZone || y > deadZone;
}

// One step toward 0: the diagonal rule turns 3 and 3 into 2 and 2.
int towardZero(int v) {
    return v > 0 ? v - 1 : v < 0 ? v + 1 : 0;
}

} // namespace

void World::gameFrame() {
    // The frame's pictures are recorded as it runs and written at its end, a band of rows per
    // drawing thread: one per processor the process may use, up to eight (Draw::setDrawingThreads).
    struct Recording {
        Draw& draw;
        const bool on;
        Recording(Draw& d, bool wanted) : draw(d), on(wanted) {
            if (on)
                draw.beginFrame();
        }
        ~Recording() {
            if (on)
                draw.finishFrame();
        }
    } recording(*draw, !plainDrawing);
    advanceTime();

    controlInput->update();
    std::uint8_t keys[kKeyCount];
    std::memcpy(keys, controlInput->keys, sizeof keys);
    const MouseState mouse = controlInput->mouse;

    fireWithMouse(mouse);
    moveWithKeys(keys);
    pauseOnEscape(keys);
    useController();
    soundManager->update(); // the only place the audio system is updated
    runMode();
    moveCameraAndGrid();
    updateEmitters();
    updateObjects();
    handlePlayerDeath();
    cullObjects();
    currentGame->drawHud(draw.get());
}

void World::advanceTime() {
    previousFrameTime = frameTime;
    frameTime = kit().clock();
    delta = float(std::uint32_t(frameTime - previousFrameTime) / 10.0);
}

void World::fireWithMouse(const MouseState& mouse) {
    if (!mouse.left || !(frameTime > inputLockout))
        return;
    // Aimed from the ship's top-left corner, in single precision.
    fireVolley(trig::atan2(float(mouse.y) - player->y, float(mouse.x) - player->x));
    inputLockout = frameTime + kFireInterval;
}

void World::moveWithKeys(const std::uint8_t* keys) {
    if (!keys[kKeyW] && !keys[kKeyA] && !keys[kKeyS] && !keys[kKeyD])
        return;
    int vy = (keys[kKeyW] ? -kKeySpeed : 0) + (keys[kKeyS] ? kKeySpeed : 0);
    int vx = (keys[kKeyA] ? -kKeySpeed : 0) + (keys[kKeyD] ? kKeySpeed : 0);
    if (vx != 0 && vy != 0) {
        vx = towardZero(vx);
        vy = towardZero(vy);
    }
    const float nx = float(vx) * delta + player->x;
    const float ny = float(vy) * delta + player->y;
    // Turned even when it cannot move; opposite keys give atan2(0, 0) = 0.
    player->angle = float(trig::atan2(double(vy), double(vx)));
    moveShipTo(nx, ny);
    leaveTrail(); // also at the edge, where the ship stays put
}

void World::pauseOnEscape(const std::uint8_t* keys) {
    if (keys[kKeyEscape])
        openPauseMenu(); // the rest of the frame still runs
}

void World::useController() {
    if (!controlInput->controllerWanted)
        return;
    const ControllerState pad = controlInput->pad;
    // Stick y is positive upward, screen y downward.
    if (outsideDeadZone(pad.thumbLX, pad.thumbLY, kLeftDeadZone)) {
        player->angle = trig::atan2(-float(pad.thumbLY), float(pad.thumbLX));
        const float nx = float(pad.thumbLX / 10000.0 * delta + player->x);
        const float ny = float(-(pad.thumbLY / 10000.0) * delta + player->y);
        moveShipTo(nx, ny);
        leaveTrail();
    }
    if (outsideDeadZone(pad.thumbRX, pad.thumbRY, kRightDeadZone) && frameTime > inputLockout) {
        fireVolley(trig::atan2(-float(pad.thumbRY), float(pad.thumbRX)));
        inputLockout = frameTime + kFireInterval;
    }
    // Tested apart from Escape: both in one frame make two pause menus, the second stays.
    if (pad.start)
        openPauseMenu();
}

void World::runMode() {
    currentGame->update(objects, draw, player, soundManager); // spawning, timers
    currentGame->tick(player);
}

void World::moveCameraAndGrid() {
    draw->followPlayer(player);
    draw->clear();
    draw->relaxGrid(delta);
    draw->drawGrid(player);
}

void World::updateEmitters() {
    for (const auto& emitter : emitters) {
        emitter->update(delta);
        for (int i = 0; i < emitter->particleCount(); ++i) {
            std::shared_ptr<GameObject> p = emitter->getParticle(i);
            draw->drawSprite(p->x, p->y, p->getWidth(), p->getHeight(), p->imageIndex, p->angle, p->frame);
        }
    }
    // A finished emitter is still drawn in the frame it finishes.
    emitters.remove_if([](const std::shared_ptr<ParticleEmitter>& e) { return !e->active; });
}

void World::updateObjects() {
    ObjectPassStep step;
    step.camDX = draw->cameraX - draw->previousCameraX;
    step.camDY = draw->cameraY - draw->previousCameraY;
    step.delta = delta;
    step.target = player;
    step.draw = draw;
    if (plainObjectPass)
        objectPassPlain(objects, step);
    else
        objectPassGrid(objects, step);
}

void World::handlePlayerDeath() {
    if (player->alive)
        return;
    if (currentGame->playerDied(objects))
        endGame();
    else
        player->setAlive(true); // back where it died, the mode having cleared the enemies
}

void World::cullObjects() {
    // Scores, explodes and splits as it goes; minis it adds go to the front, behind this walk.
    for (auto it = objects.begin(); it != objects.end();) {
        if (cullObject(*it, *draw, *currentGame, emitters, *soundManager, objects))
            it = objects.erase(it);
        else
            ++it;
    }
}

void World::fireVolley(float aim) {
    soundManager->play(kFireSound);
    // Three bolts at aim - 5, aim and aim + 5 degrees, all drawn at the first one's angle.
    const float base = float(aim - 0.08726646);
    const float startX = float(player->getWidth() / 2 + player->x - 8.0);
    const float startY = float(player->getHeight() / 2 + player->y - 8.0);
    for (int k = 0; k <= 10; k += 5) {
        const float angle = float(k * 3.1415927 / 180 + base);
        const float speed = float(Random::rand() % 3 + 10);
        objects.push_front(std::make_shared<Bullet>(startX, startY, trig::cos(angle), trig::sin(angle), speed,
                                                    float(base + 1.5)));
        objects.front()->imageIndex = currentGame->findAsset("bullet");
        objects.front()->deathImageIndex = currentGame->findAsset("particle_bullet");
    }
}

void World::moveShipTo(float nx, float ny) {
    // Each axis on its own: blocked on one, the ship still slides along the other.
    if (nx > draw->cameraX + kEdgeMargin &&
        draw->width + draw->cameraX - (player->getWidth() + kEdgeMargin) > nx) {
        player->prevX = player->x;
        player->x = nx;
    }
    if (ny > draw->cameraY + kEdgeMargin &&
        draw->height + draw->cameraY - (player->getHeight() + kEdgeMargin) > ny) {
        player->prevY = player->y;
        player->y = ny;
    }
}

void World::leaveTrail() {
    // From the ship's centre, after this step's movement, pointing behind it.
    auto trail = std::make_shared<ParticleEmitter>(
        float(player->getWidth() / 2 + player->x), float(player->getHeight() / 2 + player->y), kTrailKind,
        currentGame->findAsset("particle_trail"), float(player->angle - 3.0));
    trail->trail();
    emitters.push_back(trail);
}

void World::openPauseMenu() {
    inMenu = true;
    currentMenu = std::make_shared<PauseMenu>(soundManager); // pauses the music
}

void World::endGame() {
    inMenu = true;
    // Stored before the table is read back, so a new best shows at once.
    saveHighScore(std::uint32_t(currentGame->getScore()), currentGame->getScoreFile());
    currentMenu = std::make_shared<GameOverMenu>(soundManager); // stops the music
    currentMenu->setHighscores(loadHighScores(currentGame->getScoreFile()));
}
