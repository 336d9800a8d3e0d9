#include "program/ReplayCommands.h"

#include "platform/kit/HeadlessKit.h"
#include "replay/PlaybackFolder.h"
#include "numeric/Random.h"
#include "replay/ReplayKeeper.h"
#include "replay/ReplayPlayer.h"
#include "replay/ReplayRecorder.h"
#include "platform/sdl/SdlKit.h"
#include "render/Draw.h"
#include "shell/Entry.h"
#include "replay/GameWatch.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace {

// What verification needs to know of the replayed game: where the last one began and its score.
class ResultListener : public GameListener {
public:
    explicit ResultListener(const ReplayPlayer& p) : player(p) {}
    void gameStarted(int) override {
        firstFrame = player.framesRun();
        score = 0;
    }
    void gameFrameRan(std::uint32_t s, bool) override { score = s; }
    void gameEnded(bool) override {}

    const ReplayPlayer& player;
    std::uint32_t firstFrame = 0; // 0 while no game has started
    std::uint32_t score = 0;
};

std::string resultLine(const ReplayFile::Result& r) {
    char text[96];
    std::snprintf(text, sizeof text, "score %" PRIu32 " frames %" PRIu32 " hash %016" PRIx64, r.score,
                  r.frames, r.hash);
    return text;
}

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

void playRecorded(Kit& real) {
    ReplayRecorder recorder(real); // before the game draws its first random number
    ReplayKeeper keeper(recorder);
    GameWatch watch(keeper);
    installKit(&recorder);
    runGame([&watch](const World& world) { watch.afterFrame(world); });
    watch.finish(); // a game still going when the window closed is kept too
    installKit(nullptr);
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
    if (prepareKit) prepareKit(sdl);
    ReplayPlayer player(sdl, replay);
    player.presenting = true;
    player.realTime = true;
    ResultListener result(player);
    GameWatch watch(result);
    runPlayback(player, watch, false);
    if (!player.divergence().empty() && !player.stoppedByViewer())
        std::fprintf(stderr, "kavoryn: the replay went its own way: %s\n", player.divergence().c_str());
    return 0;
}

VerifyOutcome verifyReplay(const ReplayFile& replay, bool drawEveryFrame) {
    VerifyOutcome outcome;
    PlaybackFolder folder;
    if (!folder.entered()) {
        outcome.message = folder.reason();
        return outcome;
    }
    // Never a real sound device: nobody listens, and none may exist.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::uint32_t savedRandom = Random::state();
    HeadlessKit headless;
    ReplayPlayer player(headless, replay);
    ResultListener listener(player);
    GameWatch watch(listener);
    runPlayback(player, watch, drawEveryFrame);
    Random::setState(savedRandom);

    ReplayFile::Result got;
    got.score = listener.score;
    got.frames = listener.firstFrame ? player.framesRun() - listener.firstFrame + 1 : 0;
    got.hash = player.screenHash();
    outcome.line = resultLine(got);
    if (got == replay.result && player.finished()) {
        outcome.exitCode = 0;
        return outcome;
    }
    outcome.exitCode = 1;
    std::string differs;
    auto note = [&differs](const std::string& what) { differs += (differs.empty() ? "" : "; ") + what; };
    if (!player.divergence().empty()) note(player.divergence());
    if (!player.finished() && player.divergence().empty())
        note("the game stopped after frame " + std::to_string(player.framesRun()) + " of " +
             std::to_string(replay.sessionFrames));
    if (got.score != replay.result.score) note("score " + std::to_string(got.score) + ", recorded " +
                                                std::to_string(replay.result.score));
    if (got.frames != replay.result.frames) note("frames " + std::to_string(got.frames) + ", recorded " +
                                                  std::to_string(replay.result.frames));
    if (got.hash != replay.result.hash) {
        char text[64];
        std::snprintf(text, sizeof text, "hash %016" PRIx64 ", recorded %016" PRIx64, got.hash,
                      replay.result.hash);
        note(text);
    }
    outcome.message = "differs from the recording: " + differs;
    return outcome;
}

VerifyOutcome verifyReplayFile(const std::string& path) {
    ReplayFile replay;
    std::string error;
    if (!ReplayFile::load(path, replay, error)) {
        VerifyOutcome outcome;
        outcome.message = "cannot verify " + path + ": " + error;
        return outcome;
    }
    VerifyOutcome outcome = verifyReplay(replay);
    if (outcome.exitCode == 2) outcome.message = "cannot verify " + path + ": " + outcome.message;
    return outcome;
}
