#include "program/web/WebWatchSession.h"

#include "platform/kit/Kit.h"
#include "platform/mixer/AudioSystem.h"
#include "render/Draw.h"
#include "replay/ReplayPlayback.h"
#include "shell/World.h"

WebWatchSession::WebWatchSession(Kit& page, const ReplayFile& file)
    : replay(file), player(page, file), result(player), watch(result) {
    // The page paces the shown frames itself: the player presents them but never sleeps.
    player.presenting = true;
    writePixelsWhenSeen(player, false);
    AudioSystem::setMasterVolume(0.0f); // the frames ahead of the game are not heard
    installKit(&player);
    world.reset(new World());
}

WebWatchSession::~WebWatchSession() {
    if (world) {
        kit().close();
        world.reset();
    }
    installKit(nullptr);
    Draw::pixelWrites = true;
    AudioSystem::setMasterVolume(1.0f);
}

bool WebWatchSession::step() {
    if (ended)
        return false;
    if (!kit().update()) {
        ended = true;
        // The last frame's picture is what the buffer holds: the World goes, the buffer stays
        // with the page's kit.
        kit().close();
        world.reset();
        return false;
    }
    if (player.framesRun() >= replay.firstFrame && !seeking)
        AudioSystem::setMasterVolume(1.0f);
    world->frame();
    watch.afterFrame(*world);
    return true;
}

bool WebWatchSession::runUnseen(int count) {
    for (int i = 0; i < count && !reachedGame(); ++i)
        if (!step())
            return false;
    return !reachedGame();
}

bool WebWatchSession::runUnseenTo(std::uint32_t target, int count) {
    if (player.framesRun() >= target)
        return false;
    // The frames before the target are neither drawn nor presented, as --verify runs them; the
    // target is drawn (not presented: the next frame() presents it before running on).
    seeking = true;
    player.presenting = false;
    AudioSystem::setMasterVolume(0.0f);
    for (int i = 0; i < count && player.framesRun() < target; ++i) {
        if (player.framesRun() + 1 == target)
            writePixelsWhenSeen(player, true);
        if (!step())
            break;
    }
    if (player.framesRun() < target && !ended)
        return true;
    writePixelsWhenSeen(player, false);
    player.presenting = true;
    seeking = false;
    if (player.framesRun() >= replay.firstFrame)
        AudioSystem::setMasterVolume(1.0f);
    return false;
}

bool WebWatchSession::frame() {
    while (!reachedGame())
        if (!step())
            return false;
    return step();
}
