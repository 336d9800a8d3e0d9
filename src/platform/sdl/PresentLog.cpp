/*
 * Stamps each present in memory and writes the stamps out as text at the end, one line per
 * present. presenting() appends a record, and presented() and paced() then complete the newest
 * one, so the order of the calls decides which record a time lands in. With no path no record is
 * made, and the later calls do nothing.
 */
#include "platform/sdl/PresentLog.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
// An hour at 60 frames a second, reserved at once: growing the log must not cost a frame.
constexpr std::size_t kReserved = 60 * 60 * 60;

std::int64_t nanoseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
} // namespace

PresentLog::PresentLog() {
    if (const char* file = std::getenv("KAVORYN_PRESENT_LOG"); file && *file) {
        path = file;
        // 216000 records of five 64-bit fields, about 8.6 MB, taken only when the log is on.
        entries.reserve(kReserved);
    }
}

PresentLog::~PresentLog() {
    write();
}

void PresentLog::presenting() {
    if (path.empty())
        return;
    entries.push_back({nanoseconds(CLOCK_MONOTONIC), 0, 0, 0, 0});
}

void PresentLog::presented() {
    if (entries.empty())
        return;
    Entry& e = entries.back();
    e.endedNs = nanoseconds(CLOCK_MONOTONIC);
    e.threadCpuNs = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    e.processCpuNs = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
}

// The kit's first wait comes before any present, when there is no record to stamp.
void PresentLog::paced() {
    if (!entries.empty())
        entries.back().pacedNs = nanoseconds(CLOCK_MONOTONIC);
}

void PresentLog::write() {
    if (path.empty() || written)
        return;
    // Set before the file is opened, so after a failure the destructor does not try again.
    written = true;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::fprintf(stderr, "Kavoryn: cannot write the present log %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return;
    }
    // The end of the present first: the moment the picture is on the screen.
    std::fprintf(file, "# ended_ns thread_cpu_ns process_cpu_ns began_ns paced_ns\n");
    for (const Entry& e : entries)
        std::fprintf(file, "%" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 "\n", e.endedNs,
                     e.threadCpuNs, e.processCpuNs, e.beganNs, e.pacedNs);
    if (std::fclose(file) != 0)
        std::fprintf(stderr, "Kavoryn: cannot write the present log %s: %s\n", path.c_str(),
                     std::strerror(errno));
}
