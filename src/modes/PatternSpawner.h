// PatternSpawner: the enemy spawner of the Evolved and Deadline modes. Each mode owns one and
// gives it its table (pattern number -> shape and pause). It waits for nextSpawnTime, draws a
// pattern number, and plays the shape out over one or more frames; a finished shape sets the
// pause. All times are kit clock readings held as signed ints and compared signed.
#pragma once

#include "modes/SpawnArea.h"
#include "modes/Spawning.h"

#include <vector>

class Draw;
class GameObject;

enum class PatternShape { CornerRounds, Box, Ring, Stream, EdgeLine, OrangeLine };

// One pattern number of a mode's table. The pause after it is pauseBase, plus rand() %
// pauseSpread when pauseSpread is not 0 (drawn after the shape's last enemy).
struct PatternSlot {
    PatternShape shape;
    int pauseBase;   // ms
    int pauseSpread; // ms; 0 for a fixed pause
};

class PatternSpawner {
  public:
    explicit PatternSpawner(std::vector<PatternSlot> table);

    // One game frame: the body of the mode's update. player gives the box and ring their centre.
    void update(SpawnTarget& target, const Draw& draw, const GameObject& player);

    // The shapes, one step each. Those that span frames wait through patternTime or
    // nextSpawnTime; each returns true once the shape is over (the caller then calls finish).
    bool cornerRounds(SpawnTarget& target, const SpawnArea& area);
    bool stream(SpawnTarget& target, const SpawnArea& area);
    static bool box(SpawnTarget& target, const SpawnArea& area, float px, float py);
    static bool ring(SpawnTarget& target, const SpawnArea& area, float px, float py);
    static bool edgeLine(SpawnTarget& target, const SpawnArea& area);
    static bool orangeLine(SpawnTarget& target, const SpawnArea& area);
    // A new pattern is due after the slot's pause, counted from now.
    void finish(const PatternSlot& slot);

    std::vector<PatternSlot> table; // index = pattern number; its size is the N of rand() % N
    int pattern = 0;                // the pattern number in progress
    int patternTime = 0;            // ms: the next corner round may not start before this
    int now = 0;                    // ms: clock read at the start of the latest update
    int patternCount = 0;           // rounds or enemies of the current pattern so far; a death keeps it
    int nextSpawnTime = 3000;       // ms, absolute: idle until the clock passes it
    bool newPattern = true;         // the next spawn first draws a pattern number
};
