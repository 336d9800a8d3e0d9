/*
 * Runs a recorded session through the game and compares the outcome with what the recording
 * states. The ReplayPlayer, built over a HeadlessKit, is installed as the game's kit, while
 * GameWatch gets the world from runGame's callback and is tied to the ResultListener. Afterwards
 * the verdict takes the frame count and screen hash from the player, and the score, mode and start
 * frame from the listener. The kit, the pixel switch and the random state are global, so they are
 * reset once runGame returns.
 */
#include "replay/ReplayVerifier.h"

#include "numeric/Random.h"
#include "platform/kit/HeadlessKit.h"
#include "platform/mixer/AudioSystem.h"
#include "render/Draw.h"
#include "replay/GameWatch.h"
#include "replay/PlaybackFolder.h"
#include "replay/ReplayPlayer.h"
#include "replay/ResultListener.h"
#include "shell/Entry.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// A function-level static gives one mutex for the whole process, so separate ReplayVerifier
// objects also wait for each other.
std::mutex& playbackLock() {
    static std::mutex lock;
    return lock;
}

// What differs between the recording and this run, as one line.
std::string differences(const ReplayFile& replay, const ReplayPlayer& player, const ResultListener& game,
                        const ReplayFile::Result& got) {
    std::string differs;
    auto note = [&differs](const std::string& what) { differs += (differs.empty() ? "" : "; ") + what; };
    if (!player.divergence().empty())
        note(player.divergence());
    // The header names the board a score is filed under: it must be the mode really played.
    if (game.firstFrame == 0)
        note("no game was played");
    else if (game.mode != replay.mode)
        note(std::string("played in ") + modeName(game.mode) + ", the header says " + modeName(replay.mode));
    // Start frame 0 means no game began, which is already noted above, so it is not reported a
    // second time here.
    if (game.firstFrame != 0 && game.firstFrame != replay.firstFrame)
        note("the game started in frame " + std::to_string(game.firstFrame) + ", the header says " +
             std::to_string(replay.firstFrame));
    // A divergence already explains an early stop, so the stop is noted only when there was none.
    if (!player.finished() && player.divergence().empty())
        note("the game stopped after frame " + std::to_string(player.framesRun()) + " of " +
             std::to_string(replay.sessionFrames));
    if (got.score != replay.result.score)
        note("score " + std::to_string(got.score) + ", recorded " + std::to_string(replay.result.score));
    if (got.frames != replay.result.frames)
        note("frames " + std::to_string(got.frames) + ", recorded " + std::to_string(replay.result.frames));
    if (got.hash != replay.result.hash) {
        // The longest text is 5 + 16 + 11 + 16 = 48 characters plus the terminator, so 64 bytes
        // hold it.
        char text[64];
        std::snprintf(text, sizeof text, "hash %016" PRIx64 ", recorded %016" PRIx64, got.hash,
                      replay.result.hash);
        note(text);
    }
    return "differs from the recording: " + differs;
}

} // namespace

std::string ReplayVerifier::resultLine(const ReplayFile::Result& r) {
    char text[96];
    std::snprintf(text, sizeof text, "score %" PRIu32 " frames %" PRIu32 " hash %016" PRIx64, r.score,
                  r.frames, r.hash);
    return text;
}

Verdict ReplayVerifier::verify(const ReplayFile& replay, bool drawEveryFrame) const {
    std::lock_guard<std::mutex> one(playbackLock());
    Verdict verdict;
    verdict.mode = replay.mode;
    // Declared after the lock and so destroyed before it is released: the next playback cannot
    // start while this folder object still exists.
    PlaybackFolder folder(data);
    if (!folder.entered()) {
        // The kind is still the default Unusable, so a folder problem is not mistaken for a
        // recording that differs.
        verdict.reason = folder.reason();
        return verdict;
    }
    // Never a real sound device: nobody listens, and none may exist.
    AudioSystem::useSilentDriver();
    const std::uint32_t savedRandom = Random::state();
    HeadlessKit headless;
    ReplayPlayer player(headless, replay);
    ResultListener listener(player);
    GameWatch watch(listener);
    // Pixel writes are switched per frame, off where the player reports the frame as not seen,
    // unless the caller wants them all.
    player.beforeFrame = [drawEveryFrame](std::uint32_t, bool seen) {
        Draw::pixelWrites = seen || drawEveryFrame;
    };
    installKit(&player);
    runGame([&watch](const World& world) { watch.afterFrame(world); });
    // The player is a local of this function, so the global kit pointer must be cleared before it
    // goes away.
    installKit(nullptr);
    // The last frame's callback may have left this off, which would leave later drawing in the
    // process blank.
    Draw::pixelWrites = true;
    Random::setState(savedRandom);

    ReplayFile::Result& got = verdict.result;
    got.score = listener.score;
    // Both ends count: a game that starts in frame 101 of a run of 500 frames lasted 500 - 101 + 1
    // = 400.
    got.frames = listener.firstFrame ? player.framesRun() - listener.firstFrame + 1 : 0;
    got.hash = player.screenHash();
    verdict.line = resultLine(got);
    verdict.playedMode = listener.mode;
    verdict.startFrame = listener.firstFrame;
    // A run can reproduce the recorded result and still be filed under the wrong mode or start
    // frame, so the header's labels are checked separately.
    const bool asLabelled = listener.mode == replay.mode && listener.firstFrame == replay.firstFrame;
    if (got == replay.result && player.finished() && asLabelled) {
        verdict.kind = Verdict::Kind::Matches;
        return verdict;
    }
    verdict.kind = Verdict::Kind::Differs;
    verdict.reason = differences(replay, player, listener, got);
    return verdict;
}

Verdict ReplayVerifier::verifyBytes(const std::vector<std::uint8_t>& bytes) const {
    ReplayFile replay;
    Verdict verdict;
    // decode writes its message straight into the verdict, whose kind stays Unusable; the mode is
    // then just the default.
    if (!ReplayFile::decode(bytes.data(), bytes.size(), replay, verdict.reason))
        return verdict;
    return verify(replay);
}
