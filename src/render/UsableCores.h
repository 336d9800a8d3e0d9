// UsableCores: how many processors this process may really run on, which is what the drawing
// threads are counted from: the processors its affinity allows (taskset, a container's cpuset),
// fewer again where its cgroup has a processor quota (cpu.max), and never fewer than one. The
// machine's own count (hardware_concurrency) answers only where the system tells nothing more.
// A free function of the system it is given, so that tests can give it a made-up one.
#pragma once

#include <functional>
#include <string>

class UsableCores {
  public:
    // What the count is read from; each answers "nothing known" (0 or "") on failure.
    struct System {
        std::function<int()> affinity;                       // processors in the affinity mask
        std::function<std::string(const std::string&)> read; // a whole small file's text
        std::function<int()> hardware;                       // the machine's hardware threads
    };

    // This process's system, as the kernel tells it.
    static System real();
    // The processors a process on `system` may run on, at least one. Costs system calls and
    // file reads: asked once per drawing, not per frame.
    static int count(const System& system = real());
};
