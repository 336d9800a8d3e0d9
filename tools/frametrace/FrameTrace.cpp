// kavoryn_frame_trace: plays a replay headless, drawing every frame, and prints one line per frame
// with a hash of the screen and a hash of every object's numbers (type, position, direction,
// angle, speed, bit for bit), then the verification line. Two builds of the game (say with and
// without FMA instructions, or on two machines) agree frame for frame when `diff` finds nothing.
//   kavoryn_frame_trace REPLAY.kvr      (run from the data folder, like kavoryn --verify)
#include "objects/GameObject.h"
#include "platform/kit/HeadlessKit.h"
#include "platform/mixer/AudioSystem.h"
#include "render/Draw.h"
#include "replay/PlaybackFolder.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayer.h"
#include "shell/Entry.h"
#include "shell/World.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Fnv {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ b[i]) * 0x100000001b3ull;
    }
    template <typename T> void add(const T& v) { add(&v, sizeof v); }
};

std::uint64_t objectsHash(const World& world) {
    Fnv f;
    for (const auto& o : world.objects) {
        f.add(o->type);
        f.add(o->x), f.add(o->y), f.add(o->dirX), f.add(o->dirY), f.add(o->angle), f.add(o->speed);
    }
    return f.h;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavoryn_frame_trace REPLAY.kvr (from the data folder)\n");
        return 2;
    }
    ReplayFile replay;
    std::string error;
    if (!ReplayFile::load(argv[1], replay, error)) {
        std::fprintf(stderr, "kavoryn_frame_trace: cannot read %s: %s\n", argv[1], error.c_str());
        return 2;
    }
    PlaybackFolder folder; // score files of the replayed game go to a throw-away folder
    if (!folder.entered()) {
        std::fprintf(stderr, "kavoryn_frame_trace: %s\n", folder.reason().c_str());
        return 2;
    }
    AudioSystem::useSilentDriver();
    HeadlessKit headless;
    ReplayPlayer player(headless, replay);
    Draw::pixelWrites = true;
    installKit(&player);
    runGame([&](const World& world) {
        std::printf("frame %" PRIu32 " screen %016" PRIx64 " objects %016" PRIx64 "\n", player.framesRun(),
                    player.screenHash(), objectsHash(world));
    });
    installKit(nullptr);
    std::printf("finished %s%s\n",
                player.finished() ? "as recorded" : "early: ", player.divergence().c_str());
    return 0;
}
