// PinnedToOneCore: for the benchmarks that show the drawing where the process gets one core
// although the machine has more (as when other programs hold the rest). While it lives, the
// calling thread, and the threads it starts meanwhile, stay on the processor it is on now.
#pragma once

#include <sched.h>

class PinnedToOneCore {
  public:
    PinnedToOneCore() {
        sched_getaffinity(0, sizeof before, &before);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~PinnedToOneCore() { sched_setaffinity(0, sizeof before, &before); }
    PinnedToOneCore(const PinnedToOneCore&) = delete;
    PinnedToOneCore& operator=(const PinnedToOneCore&) = delete;

  private:
    cpu_set_t before;
};
