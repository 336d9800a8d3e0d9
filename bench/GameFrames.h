// Whole frames of the program on the headless kit with the real data, shared by the frame
// benchmarks and the summary: a scratch data folder, a fresh World, a crowded arena kept topped up,
// and the median of game frames timed three ways.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

class World;

// A scratch working folder with the real images and sounds, so nothing is written into data/.
class DataFolder {
  public:
    DataFolder();
    ~DataFolder();

  private:
    std::filesystem::path old, dir;
};

enum class FrameWay {
    Game,          // as the game runs it
    GameLogic,     // as the game runs it, the recorded pictures not written: the game thread's share
    EveryPairPass, // the every-pair object pass, drawing as the game does
    Literal, // every pair, every grid point per push, sine and cosine per sprite pixel, drawn at each call
};

// Median of `runs` timings of step, each after an untimed prepare.
template <class Prepare, class Step> double medianOfSteps(int runs, Prepare prepare, Step step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        prepare();
        auto a = std::chrono::steady_clock::now();
        step();
        auto b = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::nano>(b - a).count());
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// One turn of the entry loop, 16 ms after the last.
void runFrame(World& world);
// A new World past the controller question, its clock at 1000 ms.
std::shared_ptr<World> freshWorld();
// Median ns of `runs` game frames with `enemies` in the arena (topped up before each), the ship
// weaving left and right with the mouse button held; in a data folder.
double medianGameFrameNs(int enemies, int runs, FrameWay way);
// Median ns of game frames in an empty arena: the ship still, nothing fired, nothing spawned yet.
double medianEmptyArenaNs(int runs);
