// BoardMetrics: the counters an operator watches, written out in Prometheus' text format for
// /metrics. Owned by BoardServer; counted from the request threads, the I/O threads and the
// verifier, so every call takes its lock. Labels are the routes' names and the statuses, never
// anything a client wrote.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class BoardMetrics {
  public:
    BoardMetrics();

    // One answered request: route "" when none matched.
    void request(const std::string& route, int status, double ms);
    void verification(bool accepted, double seconds);

    // What the process holds now, read by the caller as the page is made.
    struct Gauges {
        int openConnections;
        std::int64_t queuedJobs; // -1 when the database did not answer
        int hashesWaiting;
    };
    std::string text(const Gauges& now) const;

  private:
    struct Histogram {
        explicit Histogram(std::vector<double> bounds)
            : bounds(std::move(bounds)), counts(this->bounds.size(), 0) {}
        void add(double value);
        void write(std::string& out, const std::string& name, const std::string& labels) const;
        std::vector<double> bounds;        // upper bounds in seconds, ascending; +Inf implied
        std::vector<std::uint64_t> counts; // per bound, not cumulative
        std::uint64_t total = 0;
        double sum = 0;
    };

    mutable std::mutex lock;
    std::map<std::pair<std::string, int>, std::uint64_t> requests; // (route, status)
    std::map<std::string, Histogram> latency;                      // per route
    std::uint64_t verifications[2] = {0, 0};                       // refused, accepted
    Histogram verifySeconds;
};
