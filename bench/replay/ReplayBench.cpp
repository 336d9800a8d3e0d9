// Replay figures: what recording costs a frame and whether it allocates, how big a long game's
// replay is, and how long --verify takes on it against drawing every frame. Run from data/
// (`make bench-replay`). Times are medians of a few runs; the machine may be busy.
#include "objects/GameObject.h"
#include "objects/Player.h"
#include "platform/kit/HeadlessKit.h"
#include "program/ReplayCommands.h"
#include "render/Draw.h"
#include "replay/ReplayRecorder.h"
#include "shell/World.h"
#include "support/ScriptedSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <sys/resource.h>
#include <vector>

namespace {
std::size_t allocations = 0; // every operator new in the program
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Processor time of the whole process (every thread, user and system), in seconds: what a board
// pays for a verification, whatever else keeps the machine busy.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The median processor time of a few runs of f.
template <class F> double medianProcessorSeconds(int runs, F f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = processorSeconds();
        f();
        times.push_back(processorSeconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

template <class F> double medianSeconds(int runs, F f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        times.push_back(seconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The kit calls of one busy game frame: the frame update, a clock reading for the frame and ten
// for new objects, the controller twice, the keyboard and a moving mouse.
void oneFrame(Kit& kit, HeadlessKit& real, int frame) {
    kit.update();
    real.advance(frame % 3 == 0 ? 17 : 16);
    for (int i = 0; i < 11; ++i)
        kit.clock();
    ControllerState pad;
    kit.controllerState(0, pad);
    kit.controllerState(0, pad);
    real.setKey(scripted::keyD, (frame / 45) % 2 == 0);
    std::uint8_t keys[kKeyCount];
    kit.keyboardState(keys);
    real.mouse.x = 640 + frame % 200;
    real.mouse.y = 360 - frame % 150;
    real.mouse.left = (frame / 90) % 5 != 4;
    MouseState mouse;
    kit.mouseState(mouse);
}

// A player that lasts: through the menus into Evolved like the tests' script, then each frame it
// aims at the nearest enemy and flies away from it, back toward the centre when near an edge.
// Plays `frames` frames of the game, then pauses and leaves. Returns the session's frame count.
// With menuFrames, it first idles that long in the main menu, moving the highlight down and back
// up now and then (each move clicks), as someone reading the menu would.
scripted::SessionResult recordLongGame(int playFrames, int menuFrames = 0) {
    scripted::SessionResult result;
    const World* seen = nullptr;
    int started = 0; // session frame of the first game frame
    int stopAt = 0;
    scripted::EndingListener* ending = nullptr;
    ScriptedKit kit([&](int frame, ScriptedKit& k) {
        if (ending && ending->ended >= 1)
            return k.close();
        using namespace scripted;
        if (frame < menuFrames) {
            press(k, keyS, frame % 600, 300);
            press(k, keyW, frame % 600, 450);
            return;
        }
        press(k, keySpace, frame - menuFrames, 10);
        press(k, keySpace, frame - menuFrames, 40);
        if (!started && seen && !seen->inMenu)
            started = frame;
        if (!started || !seen || !seen->player)
            return;
        const int play = frame - started;
        if (play == playFrames) {
            k.releaseAllKeys();
            k.mouse.left = false;
            k.setKey(keyEscape, true);
            stopAt = frame;
            return;
        }
        if (stopAt) {
            k.setKey(keyEscape, false);
            press(k, keyS, frame, stopAt + 30);
            press(k, keySpace, frame, stopAt + 55);
            return;
        }
        const Player& me = *seen->player;
        const GameObject* nearest = nullptr;
        float best = 1e30f;
        // Pushed away from every enemy near enough, harder the nearer, and pulled to the centre.
        float awayX = (640 - me.x) * 0.002f, awayY = (360 - me.y) * 0.002f;
        for (const auto& o : seen->objects) {
            if (o->team == kPlayerTeam || !o->alive)
                continue;
            const float dx = me.x - o->x, dy = me.y - o->y, d = dx * dx + dy * dy + 1.0f;
            if (d < best)
                best = d, nearest = o.get();
            if (d < 400.0f * 400.0f) {
                awayX += dx / d * 400.0f;
                awayY += dy / d * 400.0f;
            }
        }
        k.releaseAllKeys();
        k.mouse.left = true;
        if (nearest) {
            k.mouse.x = int(nearest->x) + 8;
            k.mouse.y = int(nearest->y) + 8;
        }
        const float norm = std::abs(awayX) + std::abs(awayY) + 1e-6f;
        awayX = awayX / norm * 100;
        awayY = awayY / norm * 100;
        if (awayX > 20)
            k.setKey(keyD, true);
        if (awayX < -20)
            k.setKey(keyA, true);
        if (awayY > 20)
            k.setKey(keyS, true);
        if (awayY < -20)
            k.setKey(keyW, true);
    });
    ReplayRecorder recorder(kit);
    ReplayKeeper keeper(recorder);
    scripted::EndingListener listener(keeper);
    ending = &listener;
    GameWatch watch(listener);
    installKit(&recorder);
    runGame([&](const World& world) {
        seen = &world;
        watch.afterFrame(world);
    });
    watch.finish();
    installKit(nullptr);
    result.frames = kit.frame;
    result.gameOver = listener.endedByGameOver;
    return result;
}

} // namespace

int main() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!std::filesystem::is_directory("images")) {
        std::fprintf(stderr, "run from the data folder\n");
        return 2;
    }

    // --- recording: time and allocations per frame ---
    const int frames = 200000, warmUp = 3600;
    double direct = 0, recorded = 0;
    std::size_t allocated = 0;
    {
        HeadlessKit real;
        int w = 16, h = 16;
        real.openScreen(w, h);
        direct = medianSeconds(5, [&] {
            for (int f = 0; f < frames; ++f)
                oneFrame(real, real, f);
        });
    }
    {
        HeadlessKit real;
        int w = 16, h = 16;
        real.openScreen(w, h);
        std::vector<ReplayRecorder*> recorders;
        recorded = medianSeconds(5, [&] {
            ReplayRecorder* recorder = new ReplayRecorder(real);
            recorders.push_back(recorder);
            for (int f = 0; f < warmUp; ++f)
                oneFrame(*recorder, real, f);
            const std::size_t before = allocations;
            for (int f = warmUp; f < frames; ++f)
                oneFrame(*recorder, real, f);
            allocated = std::max(allocated, allocations - before);
        });
        for (ReplayRecorder* r : recorders)
            delete r;
    }
    const double perFrameNs = (recorded - direct) / frames * 1e9;

    // --- a five-minute Evolved game, played by the script and recorded ---
    namespace fs = std::filesystem;
    const fs::path data = fs::current_path();
    std::string folder = (fs::temp_directory_path() / "kavoryn-bench-XXXXXX").string();
    mkdtemp(folder.data());
    fs::create_directory_symlink(data / "images", fs::path(folder) / "images");
    fs::create_directory_symlink(data / "sounds", fs::path(folder) / "sounds");
    fs::current_path(folder);
    const auto recordStart = Clock::now();
    const scripted::SessionResult live = recordLongGame(5 * 60 * 60);
    const double liveSeconds = seconds(Clock::now() - recordStart);
    ReplayFile replay;
    std::string error;
    if (!ReplayFile::load("lastGame.kvr", replay, error)) {
        std::fprintf(stderr, "no replay: %s\n", error.c_str());
        return 1;
    }
    const std::size_t fileBytes = fs::file_size("lastGame.kvr");
    if (const char* keep = std::getenv("KAVORYN_BENCH_KEEP")) // for profiling --verify on it
        fs::copy_file("lastGame.kvr", keep, fs::copy_options::overwrite_existing);

    VerifyOutcome quick, full;
    const double quickSeconds = medianSeconds(3, [&] { quick = verifyReplay(replay, false); });
    const double quickCpu = medianProcessorSeconds(3, [&] { quick = verifyReplay(replay, false); });
    const double fullSeconds = medianSeconds(1, [&] { full = verifyReplay(replay, true); });

    // --- the same kind of game after a long stay in the menus ---
    const char* minutesSetting = std::getenv("KAVORYN_BENCH_MENU_MINUTES");
    const int menuMinutes = minutesSetting ? std::max(0, std::atoi(minutesSetting)) : 60;
    const auto menuRecordStart = Clock::now();
    recordLongGame(5 * 60 * 60, menuMinutes * 60 * 60);
    const double menuRecordSeconds = seconds(Clock::now() - menuRecordStart);
    ReplayFile late;
    if (!ReplayFile::load("lastGame.kvr", late, error)) {
        std::fprintf(stderr, "no replay after the menus: %s\n", error.c_str());
        return 1;
    }
    VerifyOutcome lateQuick;
    const double lateCpu = medianProcessorSeconds(3, [&] { lateQuick = verifyReplay(late, false); });
    fs::current_path(data);
    fs::remove_all(folder);

    const double liveFrameMs = liveSeconds / live.frames * 1e3;
    std::printf("recording, one busy frame's kit calls (%d frames, median of 5):\n", frames);
    std::printf("  direct %.1f ns, through the recorder %.1f ns: %.1f ns a frame more\n",
                direct / frames * 1e9, recorded / frames * 1e9, perFrameNs);
    std::printf("  = %.3f %% of a headless game frame (%.3f ms, drawn, this run's average)\n",
                perFrameNs / (liveFrameMs * 1e6) * 100, liveFrameMs);
    std::printf("  allocations by the recorder after the first %d frames: %zu\n", warmUp, allocated);
    std::printf("five-minute Evolved game (scripted): %u game frames, score %u, %s\n", replay.result.frames,
                replay.result.score, live.gameOver ? "ended by a game over" : "left by the pause menu");
    std::printf("  replay file %zu bytes (%.1f bytes a frame)\n", fileBytes,
                double(fileBytes) / replay.sessionFrames);
    std::printf("  --verify, drawing only the last frame: %.3f s (median of 3), exit %d\n", quickSeconds,
                quick.exitCode);
    std::printf("    processor time %.3f s (median of 3, every thread)\n", quickCpu);
    std::printf("  the same, drawing every frame:          %.3f s, exit %d\n", fullSeconds, full.exitCode);
    std::printf(
        "after %d minutes in the menus (KAVORYN_BENCH_MENU_MINUTES), a %u-frame game, %u session frames:\n",
        menuMinutes, late.result.frames, late.sessionFrames);
    std::printf("  recorded in %.1f s; replay file %zu bytes\n", menuRecordSeconds,
                late.clockStream.size() + late.inputStream.size() + 48);
    std::printf("  --verify processor time %.3f s (median of 3), exit %d\n", lateCpu, lateQuick.exitCode);
    return quick.exitCode == 0 && full.exitCode == 0 && quick.line == full.line && lateQuick.exitCode == 0
               ? 0
               : 1;
}
