#include "render/UsableCores.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

// A quota in cpu.max: "max 100000" for none, "150000 100000" for one and a half processors. A
// quota that is a fraction of a processor still runs a thread; one and a half run two, each throttled.
int quotaOf(const std::string& cpuMax) {
    std::istringstream in(cpuMax);
    std::string quota;
    double period = 0;
    if (!(in >> quota >> period) || quota == "max" || period <= 0)
        return 0;
    char* end = nullptr;
    const double q = std::strtod(quota.c_str(), &end);
    if (end == quota.c_str() || q <= 0)
        return 0;
    return std::max(1, int(std::ceil(q / period)));
}

// The least quota on the way from the process's cgroup (v2) up to the root: a parent's limit
// holds for every group under it.
int cgroupQuota(const UsableCores::System& system) {
    std::istringstream lines(system.read("/proc/self/cgroup"));
    std::string line, path;
    while (std::getline(lines, line))
        if (line.rfind("0::", 0) == 0)
            path = line.substr(3);
    if (path.empty() || path[0] != '/')
        return 0;
    int least = 0;
    for (;;) {
        const int quota = quotaOf(system.read("/sys/fs/cgroup" + (path == "/" ? "" : path) + "/cpu.max"));
        if (quota > 0 && (least == 0 || quota < least))
            least = quota;
        if (path == "/")
            return least;
        const std::size_t slash = path.find_last_of('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

} // namespace

UsableCores::System UsableCores::real() {
    System system;
    system.affinity = [] {
#if defined(__linux__)
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            return CPU_COUNT(&set);
#endif
        return 0;
    };
    system.read = [](const std::string& path) {
        std::ifstream in(path);
        return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
                  : std::string();
    };
    system.hardware = [] { return int(std::thread::hardware_concurrency()); };
    return system;
}

int UsableCores::count(const System& system) {
    int cores = system.affinity ? system.affinity() : 0;
    if (cores <= 0)
        cores = system.hardware ? system.hardware() : 0;
    if (system.read) {
        const int quota = cgroupQuota(system);
        if (quota > 0 && (cores <= 0 || quota < cores))
            cores = quota;
    }
    return std::max(cores, 1);
}
