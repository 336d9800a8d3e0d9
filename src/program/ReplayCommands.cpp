#include "program/ReplayCommands.h"

#include "platform/sdl/SdlKit.h"
#include "render/Draw.h"
#include "replay/FinalScoreBanner.h"
#include "replay/GameWatch.h"
#include "replay/PlaybackFolder.h"
#include "replay/ReplayKeeper.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"
#include "replay/ResultListener.h"
#include "shell/Entry.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Runs the entry function on the player, with pixels written only where the player says they
// will be seen.
void runPlayback(ReplayPlayer& player, GameWatch& watch, bool drawEveryFrame) {
    player.beforeFrame = [drawEveryFrame](std::uint32_t, bool seen) {
        Draw::pixelWrites = seen || drawEveryFrame;
    };
    installKit(&player);
    runGame([&watch](const World& world) { watch.afterFrame(world); });
    installKit(nullptr);
    Draw::pixelWrites = true;
}

} // namespace

void playRecorded(Kit& real, std::function<void(const ReplayFile&)> newBest) {
    ReplayRecorder recorder(real); // before the game draws its first random number
    ReplayKeeper keeper(recorder);
    keeper.onNewBest = std::move(newBest);
    GameWatch watch(keeper);
    installKit(&recorder);
    runGame([&watch](const World& world) { watch.afterFrame(world); });
    watch.finish(); // a game still going when the window closed is kept too
    installKit(nullptr);
}

std::string showRecordedGame(Kit& window, const ReplayFile& replay) {
    ReplayPlayer player(window, replay);
    player.presenting = true;
    player.realTime = true;
    ResultListener result(player);
    GameWatch watch(result);
    // The last frame's HUD may count explosions the game never kept: say what it kept, which is
    // what --verify computes, unless the game went another way than recorded.
    player.overHeldFrame = [&player, &result](Kit& shown) {
        if (player.divergence().empty())
            finalscore::draw(shown, result.score);
    };
    runPlayback(player, watch, false);
    return player.stoppedByViewer() ? std::string() : player.divergence();
}

int watchReplay(const std::string& path, const std::function<void(SdlKit&)>& prepareKit) {
    ReplayFile replay;
    std::string error;
    if (!ReplayFile::load(path, replay, error)) {
        std::fprintf(stderr, "kavoryn: cannot replay %s: %s\n", path.c_str(), error.c_str());
        return 2;
    }
    PlaybackFolder folder;
    if (!folder.entered()) {
        std::fprintf(stderr, "kavoryn: cannot replay %s: %s\n", path.c_str(), folder.reason().c_str());
        return 2;
    }
    SdlKit sdl;
    if (prepareKit)
        prepareKit(sdl);
    const std::string divergence = showRecordedGame(sdl, replay);
    if (!divergence.empty())
        std::fprintf(stderr, "kavoryn: the replay went its own way: %s\n", divergence.c_str());
    return 0;
}
