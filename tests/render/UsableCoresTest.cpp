// The processors the drawing threads are counted from: the affinity mask, a cgroup's quota at the
// process's group or any above it, the machine's count only where nothing else is known; and a
// process held to one processor draws without starting a helper thread.
#include "render/UsableCores.h"

#include "DrawFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

// The file map is captured by value because the System keeps its readers after this call returns.
// A path missing from the map reads as an empty string, so a case with no files stands for a
// machine where no cgroup can be read. In the cases below, 0 for affinity or hardware means that
// the count is not known.
UsableCores::System madeUp(int affinity, int hardware, std::map<std::string, std::string> files) {
    UsableCores::System system;
    system.affinity = [=] { return affinity; };
    system.hardware = [=] { return hardware; };
    system.read = [files](const std::string& path) {
        const auto found = files.find(path);
        return found == files.end() ? std::string() : found->second;
    };
    return system;
}

TEST(UsableCores, CountsWhatTheProcessMayRunOn) {
    const std::string group = "0::/user.slice/game.scope\n";
    struct Case {
        const char* what;
        UsableCores::System system;
        int expected;
    };
    // cpu.max holds a quota and a period, and their ratio is the number of processors, rounded up
    // and never under one: 300000 over 100000 gives 3, 150000 gives 1.5 and so 2, 10000 gives 0.1
    // and so 1. The smallest of the affinity and the quotas on the way up to the root is expected,
    // as with 16 processors and a parent's 400000, which give 4.
    const Case cases[] = {
        {"affinity alone", madeUp(15, 15, {}), 15},
        {"taskset to two of fifteen", madeUp(2, 15, {}), 2},
        {"taskset to one", madeUp(1, 32, {}), 1},
        {"no affinity known: the machine's count", madeUp(0, 12, {}), 12},
        {"nothing known at all", madeUp(0, 0, {}), 1},
        {"quota of three processors under fifteen",
         madeUp(15, 15,
                {{"/proc/self/cgroup", group},
                 {"/sys/fs/cgroup/user.slice/game.scope/cpu.max", "300000 100000\n"}}),
         3},
        {"quota of one and a half: two threads",
         madeUp(15, 15,
                {{"/proc/self/cgroup", group},
                 {"/sys/fs/cgroup/user.slice/game.scope/cpu.max", "150000 100000\n"}}),
         2},
        {"quota of a tenth: still one",
         madeUp(15, 15,
                {{"/proc/self/cgroup", group},
                 {"/sys/fs/cgroup/user.slice/game.scope/cpu.max", "10000 100000\n"}}),
         1},
        {"no quota set",
         madeUp(8, 8,
                {{"/proc/self/cgroup", group},
                 {"/sys/fs/cgroup/user.slice/game.scope/cpu.max", "max 100000\n"}}),
         8},
        {"a parent's quota holds for the groups under it",
         madeUp(16, 16,
                {{"/proc/self/cgroup", group},
                 {"/sys/fs/cgroup/user.slice/game.scope/cpu.max", "max 100000"},
                 {"/sys/fs/cgroup/user.slice/cpu.max", "400000 100000"}}),
         4},
        {"a quota larger than the affinity leaves the affinity",
         madeUp(2, 16,
                {{"/proc/self/cgroup", group},
                 {"/sys/fs/cgroup/user.slice/game.scope/cpu.max", "800000 100000"}}),
         2},
        {"the root group's own quota",
         madeUp(16, 16, {{"/proc/self/cgroup", "0::/\n"}, {"/sys/fs/cgroup/cpu.max", "200000 100000"}}), 2},
        {"cgroup v1 lines only: no quota read",
         madeUp(6, 6,
                {{"/proc/self/cgroup", "4:cpu,cpuacct:/x\n"}, {"/sys/fs/cgroup/x/cpu.max", "100000 100000"}}),
         6},
        {"a garbled cpu.max is ignored",
         madeUp(6, 6,
                {{"/proc/self/cgroup", group}, {"/sys/fs/cgroup/user.slice/game.scope/cpu.max", "lots 0"}}),
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UsableCores::count(c.system), c.expected);
    }
}

#if defined(__linux__)
// Linux lists one directory per live thread under /proc/self/task, so the count includes the main
// thread and any the test program already runs.
int threadsOfThisProcess() {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        n += entry.is_directory();
    return n;
}

class OneCore : public DrawFixture {
  protected:
    void SetUp() override {
        DrawFixture::SetUp();
        // Saved before the mask is narrowed, since TearDown puts this same mask back.
        sched_getaffinity(0, sizeof before, &before);
        cpu_set_t one;
        CPU_ZERO(&one);
        // The first processor the process already has, not simply number 0: a container or taskset
        // may have taken 0 away, and asking for it alone would then fail.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &before)) {
                CPU_SET(cpu, &one);
                break;
            }
        // A fatal failure here skips the test body, which would mean nothing without the narrowed
        // mask; TearDown still runs.
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    }
    void TearDown() override {
        // Without this, later tests in the same program would stay on one processor.
        sched_setaffinity(0, sizeof before, &before);
        DrawFixture::TearDown();
    }
    cpu_set_t before;
};

TEST_F(OneCore, AProcessHeldToOneProcessorStartsNoHelpers) {
    EXPECT_EQ(UsableCores::count(), 1);
    draw = std::make_unique<Draw>(game); // made under the affinity, as at the game's start
    const int image = game->add(makeImage(32, 32, positionColour));
    // Taken once the new Draw exists, so the comparison at the end shows just what the three
    // frames add.
    const int threads = threadsOfThisProcess();
    for (int frame = 0; frame < 3; ++frame) {
        draw->beginFrame();
        draw->clear();
        // The last sprite lands at 1194, 597, so all 200 start inside a 1280 by 720 screen.
        for (int i = 0; i < 200; ++i)
            draw->drawSprite(float(i * 6), float(i * 3), 32, 32, image, 0.3f, 0);
        draw->finishFrame();
    }
    EXPECT_EQ(threadsOfThisProcess(), threads) << "drawing started threads on one processor";
}
#endif

} // namespace
