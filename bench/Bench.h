// A tiny benchmark registry: each bench/*.cpp registers its cases with KAVORYN_BENCH, and
// kavoryn_bench runs them all in one process after measuring the memory floor (a plain memset of
// the whole 1280 x 720 screen buffer), so every figure can be read as a ratio to that floor.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

struct BenchReport {
    double floorNs = 0.0; // median memset of the screen buffer, ns
    // Prints one line: the name, the median in microseconds and the ratio to the floor.
    void line(const std::string& name, double medianNs) const;
};

using BenchFunction = std::function<void(BenchReport&)>;

struct BenchRegistrar {
    BenchRegistrar(const char* name, int order, BenchFunction run);
};

// Median time in ns of `runs` calls of `body` (each call timed on its own).
double medianNs(int runs, const std::function<void()>& body);

// Lower order runs first: 100 engine, 200 objects, 300 whole frames.
#define KAVORYN_BENCH(id, order)                                                                             \
    static void id(BenchReport&);                                                                            \
    static BenchRegistrar id##Registrar(#id, order, id);                                                     \
    static void id(BenchReport& report)
