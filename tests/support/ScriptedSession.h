// ScriptedSession: whole programs on the headless kit, the way main runs them, with a scripted
// player: through the real menus into a mode, flying and firing, then pausing and leaving by the
// pause menu (or ending at a game over). Used by the replay tests and to re-record the golden
// replays. The frame steps alternate 16 and 17 ms like a 60 Hz display.
#pragma once

#include "numeric/Trig.h"
#include "platform/kit/HeadlessKit.h"
#include "replay/GameWatch.h"
#include "replay/ReplayBytes.h"
#include "replay/ReplayKeeper.h"
#include "replay/ReplayRecorder.h"
#include "shell/Entry.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

// A HeadlessKit whose update() runs the script for the frame about to begin and moves the clock.
class ScriptedKit : public HeadlessKit {
  public:
    using Script = std::function<void(int frame, ScriptedKit& kit)>; // frame: 1 for the first
    explicit ScriptedKit(Script s) : script(std::move(s)) {}
    bool update() override {
        if (!HeadlessKit::update())
            return false;
        ++frame;
        advance(frame % 3 == 0 ? 17 : 16);
        script(frame, *this);
        return !closed;
    }
    int frame = 0;

  private:
    Script script;
};

namespace scripted {

constexpr int keyW = 0x57, keyA = 0x41, keyS = 0x53, keyD = 0x44, keySpace = 0x20, keyEscape = 0x1B;

// One game: Play, then `mode` steps down the mode list and Space; `playFrames` of flying in a
// square and firing around the ship; Escape, then Exit Game. Ends the session `tail` frames
// after that (the keeper has written the replay by then). A game over on the way ends it too.
struct GamePlan {
    Mode mode = Mode::Evolved;
    int playFrames = 600;
    int startAt = 1;  // frame of the plan's first step
    int pauseAt = -1; // frame of play at which to pause for 30 frames and continue; -1: never
    int endAt() const { return startAt + 120 + playFrames + 80; }
};

inline void press(ScriptedKit& kit, int key, int frame, int at) {
    if (frame == at)
        kit.setKey(key, true);
    if (frame == at + 1)
        kit.setKey(key, false);
}

// fromMainMenu: the plan starts at the main menu (else at the select menu, after a pause exit).
inline void runPlan(const GamePlan& plan, bool fromMainMenu, int frame, ScriptedKit& kit) {
    const int t = frame - plan.startAt;
    if (t < 0 || frame > plan.endAt())
        return;
    if (fromMainMenu)
        press(kit, keySpace, t, 10); // Play
    for (int i = 0; i < modeNumber(plan.mode); ++i)
        press(kit, keyS, t, 30 + 20 * i); // down the modes
    press(kit, keySpace, t, 100);         // start
    const int play = t - 101;
    const bool paused = plan.pauseAt >= 0 && play >= plan.pauseAt && play < plan.pauseAt + 30;
    if (paused) {
        kit.releaseAllKeys();
        kit.mouse.left = false;
        kit.setKey(keyEscape, play == plan.pauseAt);
        kit.setKey(keySpace, play == plan.pauseAt + 25); // Continue, the pause menu's first item
        return;
    }
    if (play >= 0 && play < plan.playFrames) {
        const int leg = (play / 45) % 4; // a square: right, down, left, up
        kit.releaseAllKeys();
        kit.setKey(leg == 0 ? keyD : leg == 1 ? keyS : leg == 2 ? keyA : keyW, true);
        const double turn = play * 0.05;
        kit.mouse.x = 640 + int(300 * trig::cos(turn));
        kit.mouse.y = 360 + int(250 * trig::sin(turn));
        kit.mouse.left = (play / 90) % 5 != 4; // fire, with a rest now and then
    }
    if (play == plan.playFrames) {
        kit.releaseAllKeys();
        kit.mouse.left = false;
        kit.setKey(keyEscape, true);
    }
    if (play == plan.playFrames + 1)
        kit.setKey(keyEscape, false);
    press(kit, keyS, t, 101 + plan.playFrames + 30);     // to Exit Game
    press(kit, keySpace, t, 101 + plan.playFrames + 55); // and leave
}

// Passes the news on and remembers whether a game ended, so the script can stop.
class EndingListener : public GameListener {
  public:
    explicit EndingListener(GameListener& n) : next(n) {}
    void gameStarted(Mode mode) override { next.gameStarted(mode); }
    void gameFrameRan(std::uint32_t score, bool handedOver) override {
        lastScore = score;
        next.gameFrameRan(score, handedOver);
    }
    void gameEnded(bool gameOver) override {
        ++ended;
        endedByGameOver = gameOver;
        next.gameEnded(gameOver);
    }
    GameListener& next;
    int ended = 0;
    bool endedByGameOver = false;
    std::uint32_t lastScore = 0;
};

// A fast hash of the whole buffer for comparing every frame (the file's hash is slower).
inline std::uint64_t quickHash(const std::uint8_t* p, std::size_t bytes) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    return h;
}

// The texts a frame drew, in order, with where and in which font.
inline std::string textsOf(const std::vector<HeadlessKit::DrawnText>& texts) {
    std::string s;
    for (const auto& t : texts)
        s += t.text + "@" + std::to_string(t.x) + "," + std::to_string(t.y) + "/" + t.face +
             std::to_string(t.height) + "\n";
    return s;
}

struct SessionResult {
    int frames = 0; // session frames run
    int gamesEnded = 0;
    bool gameOver = false;                  // the last game ended at a game over
    std::uint32_t score = 0;                // the last game's score
    std::vector<std::uint64_t> frameHashes; // quickHash after each frame, when asked for
    std::vector<std::string> frameTexts;    // textsOf each frame, when asked for
};

// Runs the plans one after the other in a session recorded as main records it (files in the
// working folder), stopping once `stopAfterGames` games have ended.
// newBest, when set, hears of each best the keeper writes, as a submitter would.
inline SessionResult recordSession(const std::vector<GamePlan>& plans, int stopAfterGames, bool hashFrames,
                                   std::function<void(const ReplayFile&)> newBest = {}) {
    SessionResult result;
    EndingListener* ending = nullptr;
    ScriptedKit kit([&](int frame, ScriptedKit& k) {
        if (ending && ending->ended >= stopAfterGames) {
            k.close();
            return;
        }
        for (std::size_t i = 0; i < plans.size(); ++i)
            runPlan(plans[i], i == 0, frame, k);
    });
    ReplayRecorder recorder(kit);
    ReplayKeeper keeper(recorder);
    keeper.onNewBest = std::move(newBest);
    EndingListener listener(keeper);
    ending = &listener;
    GameWatch watch(listener);
    installKit(&recorder);
    runGame([&](const World& world) {
        watch.afterFrame(world);
        if (!hashFrames)
            return;
        result.frameHashes.push_back(quickHash(kit.screen.data(), kit.screen.size()));
        result.frameTexts.push_back(textsOf(kit.texts));
    });
    watch.finish();
    installKit(nullptr);
    result.frames = kit.frame;
    result.gamesEnded = listener.ended;
    result.gameOver = listener.endedByGameOver;
    result.score = listener.lastScore;
    return result;
}

} // namespace scripted
