#include "Bench.h"

#include "platform/kit/HeadlessKit.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {
struct Entry {
    std::string name;
    BenchFunction run;
};
std::multimap<int, Entry>& registry() {
    static std::multimap<int, Entry> r;
    return r;
}
} // namespace

BenchRegistrar::BenchRegistrar(const char* name, int order, BenchFunction run) {
    registry().insert({order, Entry{name, std::move(run)}});
}

void BenchReport::line(const std::string& name, double ns) const {
    std::printf("%-52s %12.2f us   %8.2f x floor\n", name.c_str(), ns / 1000.0,
                floorNs > 0 ? ns / floorNs : 0.0);
    std::fflush(stdout);
}

double medianNs(int runs, const std::function<void()>& body) {
    std::vector<double> t;
    t.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        auto a = std::chrono::steady_clock::now();
        body();
        auto b = std::chrono::steady_clock::now();
        t.push_back(std::chrono::duration<double, std::nano>(b - a).count());
    }
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    return t[t.size() / 2];
}

// With arguments, only the cases named (e.g. `kavoryn_bench wholeGameFrame`); the floor always.
int main(int argc, char** argv) {
    // Headless like the tests: no window, and no search for a sound device that may not exist.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The same headless kit the tests use: no window, a clock the cases move themselves.
    HeadlessKit headless;
    installKit(&headless);

    BenchReport report;
    std::vector<std::uint8_t> buffer(1280 * 720 * 4);
    report.floorNs = medianNs(300, [&] {
        std::memset(buffer.data(), 0, buffer.size());
        asm volatile("" : : "r"(buffer.data()) : "memory");
    });
    std::printf("kavoryn_bench: medians on this machine\n");
    report.line("memset of the 1280 x 720 screen buffer (floor)", report.floorNs);
    for (auto& [order, entry] : registry()) {
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || entry.name == argv[i];
        if (wanted)
            entry.run(report);
    }
    installKit(nullptr);
    return 0;
}
