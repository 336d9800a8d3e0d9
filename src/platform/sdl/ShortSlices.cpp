#include "platform/sdl/ShortSlices.h"

#if defined(__linux__)
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace {
#if defined(__linux__)
// The kernel's sched_attr (glibc declares no wrapper); its size says which fields are present.
struct SchedAttr {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtimeNs; // for the normal policy: the slice asked for
    std::uint64_t deadlineNs;
    std::uint64_t periodNs;
    std::uint32_t utilMin;
    std::uint32_t utilMax;
};
constexpr int kNormalPolicy = 0; // SCHED_OTHER
// Shorter than the kernel's default (0.7 to 3 ms, by the number of cores) and above its least
// (0.1 ms); measured here beside two busy loops, the moments frames reached the display server
// were over 20 ms apart 3.3 % of the time with the default and 0.9 % with this.
constexpr std::uint64_t kSliceNs = 300000;
#endif
} // namespace

bool shortSlices::request() {
#if defined(__linux__)
    SchedAttr attr{};
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0)
        return false;
    // Only threads on the normal policy: one the player has made real-time or idle is left alone.
    if (attr.policy != kNormalPolicy)
        return false;
    attr.size = sizeof attr;
    attr.flags = 0;
    attr.runtimeNs = kSliceNs;
    return syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
#else
    return false;
#endif
}
