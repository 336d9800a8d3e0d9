// The pattern spawner of the Evolved and Deadline modes: each shape's positions, kinds and
// sounds, the frames it spans, and each mode's table of shapes and pauses.
#include "ModeTestSupport.h"

#include "audio/SoundManager.h"
#include "modes/DeadlineGame.h"
#include "modes/EvolvedGame.h"
#include "modes/PatternSpawner.h"
#include "modes/SpawnArea.h"
#include "objects/Enemy.h"
#include "objects/Player.h"

#include <cmath>

namespace {

struct Spot {
    float x, y;
};

// Spawns into a list with a mode that knows every name, recording the sounds.
class SpawnRig {
  public:
    // Default member initialisers run before this body, so game already exists here although it is
    // declared further down.
    SpawnRig() { registerNames(game->assets, fullModeImages()); }

    // The target refers to this rig's list and records sounds through this, so it must not outlive
    // the rig. The tests empty objects and sounds between calls and may keep using the same
    // target.
    SpawnTarget target() {
        return SpawnTarget{objects, *game, [this](int index) { sounds.push_back(index); }};
    }
    std::vector<std::shared_ptr<GameObject>> created() const { return inCreationOrder(objects); }

    std::shared_ptr<EvolvedGame> game = std::make_shared<EvolvedGame>();
    ObjectList objects;
    std::vector<int> sounds;
};

int soundOf(int type) {
    return type == 5 ? 7 : type == 2 ? 9 : 10;
}

void expectAt(const std::shared_ptr<GameObject>& object, Spot spot) {
    EXPECT_FLOAT_EQ(spot.x, object->x);
    EXPECT_FLOAT_EQ(spot.y, object->y);
}

// Images come from the mode's lookup: the kind's own image and explosion.
void expectImagesOfItsKind(const std::shared_ptr<GameObject>& object) {
    // The numbers are positions in fullModeImages: blue is enemy_blue at 12 with particle_blue at
    // 3. enemy_purple is listed twice, at 10 and 13, so expecting 10 requires the lookup to return
    // the first match.
    switch (object->type) {
    case 5:
        EXPECT_EQ(12, object->imageIndex);
        EXPECT_EQ(3, object->deathImageIndex);
        break;
    case 2:
        EXPECT_EQ(10, object->imageIndex);
        EXPECT_EQ(2, object->deathImageIndex);
        break;
    case 6:
        EXPECT_EQ(14, object->imageIndex);
        EXPECT_EQ(5, object->deathImageIndex);
        break;
    default:
        ADD_FAILURE() << "not an enemy: type " << object->type;
    }
}

} // namespace

class SpawnAreaTest : public ModeFixture {};

// The area is the camera position plus fixed margins: 10 on the left and top, 40 short of the 1280
// x 720 screen on the right and bottom. With the camera at (-35.5, 20.25) that gives left -25.5,
// top 30.25, right 1204.5 and bottom 700.25.
TEST_F(SpawnAreaTest, FollowsTheCameraAndKeepsRandomPointsInside) {
    struct Case {
        float cameraX, cameraY;
        SpawnArea expected;
    } cases[] = {
        {0.0f, 0.0f, {10.0f, 10.0f, 1240.0f, 680.0f, 1280, 720}},
        {-35.5f, 20.25f, {-25.5f, 30.25f, 1204.5f, 700.25f, 1280, 720}},
        {300.0f, -250.0f, {310.0f, -240.0f, 1540.0f, 430.0f, 1280, 720}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("camera " + std::to_string(c.cameraX) + ", " + std::to_string(c.cameraY));
        draw->cameraX = c.cameraX;
        draw->cameraY = c.cameraY;
        SpawnArea area = SpawnArea::of(*draw);
        EXPECT_FLOAT_EQ(c.expected.left, area.left);
        EXPECT_FLOAT_EQ(c.expected.top, area.top);
        EXPECT_FLOAT_EQ(c.expected.right, area.right);
        EXPECT_FLOAT_EQ(c.expected.bottom, area.bottom);
        float minX = area.right, maxX = area.left, minY = area.bottom, maxY = area.top;
        for (int i = 0; i < 20000; ++i) {
            float x = area.randomX(), y = area.randomY();
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        EXPECT_GE(minX, area.left);
        EXPECT_LE(maxX, area.right);
        EXPECT_GE(minY, area.top);
        EXPECT_LE(maxY, area.bottom);
        // The draws reach across most of the span, so the bound above is not met trivially.
        EXPECT_GT(maxX - minX, 1200.0f);
        EXPECT_GT(maxY - minY, 650.0f);
    }
}

TEST_F(SpawnAreaTest, CoinTossGivesBlueUpToFiftyAndPurpleFromFiftyOne) {
    // Values on both sides of the border, plus the two ends. Blue takes the 51 remainders 0 to 50
    // and purple the 49 from 51 to 99, so the toss is not quite even.
    for (int draw100 : {0, 50, 51, 99}) {
        SCOPED_TRACE("draw % 100 = " + std::to_string(draw100));
        Random::setState(stateWhoseNextDrawIs(100, draw100));
        EXPECT_EQ(draw100 <= 50 ? EnemyKind::Blue : EnemyKind::Purple, coinToss());
    }
}

class Patterns : public ModeFixture {
  protected:
    SpawnArea area() const { return SpawnArea::of(*draw); }
    SpawnRig rig;
    PatternSpawner spawner{EvolvedGame::patternTable()};
};

TEST_F(Patterns, CornerRoundsPutPurpleAndBlueInTheCornersThenAFinale) {
    // cornerRounds compares these two fields and does not need update to set them. A round is due
    // as soon as now reaches patternTime, equality included, so the first one comes at once.
    spawner.now = 5000;
    spawner.patternTime = 5000;
    auto target = rig.target();
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        rig.objects.clear();
        rig.sounds.clear();
        // False means the pattern is still running. Five rounds of four enemies return false, and
        // the next call that is due makes the finale and returns true, for 24 enemies in total.
        EXPECT_FALSE(spawner.cornerRounds(target, area()));
        auto made = rig.created();
        ASSERT_EQ(4u, made.size());
        Spot spots[] = {{10, 10}, {1240, 10}, {10, 680}, {1240, 680}};
        int types[] = {2, 5, 2, 5};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(types[i], made[i]->type);
            expectAt(made[i], spots[i]);
            expectImagesOfItsKind(made[i]);
        }
        EXPECT_EQ((std::vector<int>{9, 7, 9, 7}), rig.sounds);
        EXPECT_EQ(round, spawner.patternCount);
        EXPECT_EQ(spawner.now + 1000, spawner.patternTime);
        // Too early for the next round: nothing happens.
        spawner.now += 999;
        EXPECT_FALSE(spawner.cornerRounds(target, area()));
        EXPECT_EQ(4u, rig.objects.size());
        spawner.now += 1;
    }
    rig.objects.clear();
    rig.sounds.clear();
    // The finale draws each point's y before its x.
    std::vector<int> draws = peekDraws(8);
    EXPECT_TRUE(spawner.cornerRounds(target, area()));
    auto made = rig.created();
    ASSERT_EQ(4u, made.size());
    int types[] = {5, 2, 5, 2};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("finale enemy " + std::to_string(i));
        EXPECT_EQ(types[i], made[i]->type);
        // For enemy i, draw 2i gives y and draw 2i + 1 gives x. The remainders end at 1229 and
        // 669, so a point lies between 10 and 1239 across and 10 and 679 down.
        expectAt(made[i], {10.0f + draws[2 * i + 1] % 1230, 10.0f + draws[2 * i] % 670});
    }
    EXPECT_EQ((std::vector<int>{7, 9, 7, 9}), rig.sounds);
}

// The box reaches 400 to each side of the player and 200 up and down before clamping. Each row is
// made as left, left + 200, the player's x, right, right - 200; between the rows come pairs at
// two, three and four fifths of the height. For the player at (640, 360), top is 160 and the
// height 400, so the pairs stand at 320, 400 and 480.
TEST_F(Patterns, BoxSurroundsThePlayerAndClampsToTheSpawnArea) {
    // One row of the box per line.
    // clang-format off
    struct Case {
        const char* what;
        Spot player;
        // In the top-left case left would be -300 and top -100; both become 40, 30 inside the
        // area's edge. The height is then 300 - 40 = 260, a fifth is 52, and the pairs move to
        // 144, 196 and 248.
        std::vector<Spot> spots; // creation order
    } cases[] = {
        {"player at the centre",
         {640, 360},
         {{240, 160}, {440, 160}, {640, 160}, {1040, 160}, {840, 160},
          {240, 320}, {1040, 320}, {240, 400}, {1040, 400}, {240, 480}, {1040, 480},
          {240, 560}, {440, 560}, {640, 560}, {1040, 560}, {840, 560}}},
        {"player near the top-left corner: left and top become 40",
         {100, 100},
         {{40, 40}, {240, 40}, {100, 40}, {500, 40}, {300, 40},
          {40, 144}, {500, 144}, {40, 196}, {500, 196}, {40, 248}, {500, 248},
          {40, 300}, {240, 300}, {100, 300}, {500, 300}, {300, 300}}},
        {"player near the bottom-right corner: right and bottom pull in by 30",
         {1200, 650},
         {{800, 450}, {1000, 450}, {1200, 450}, {1210, 450}, {1010, 450},
          {800, 530}, {1210, 530}, {800, 570}, {1210, 570}, {800, 610}, {1210, 610},
          {800, 650}, {1000, 650}, {1200, 650}, {1210, 650}, {1010, 650}}},
    };
    // clang-format on
    for (int kind : {5, 2}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + kindName(kind));
            rig.objects.clear();
            rig.sounds.clear();
            // One toss decides the kind of the whole box, so fixing the first draw is enough to
            // expect sixteen enemies of the same kind.
            Random::setState(stateWhoseNextDraw([&](int r) { return tossedType(r) == kind; }));
            auto target = rig.target();
            EXPECT_TRUE(PatternSpawner::box(target, area(), c.player.x, c.player.y));
            auto made = rig.created();
            ASSERT_EQ(16u, made.size());
            for (std::size_t i = 0; i < made.size(); ++i) {
                SCOPED_TRACE("enemy " + std::to_string(i));
                EXPECT_EQ(kind, made[i]->type);
                expectAt(made[i], c.spots[i]);
            }
            EXPECT_TRUE(rig.sounds.empty()) << "a box appears without spawn sounds";
        }
    }
}

// Enemies stand 22.5 degrees apart, starting at the right of the player: number 4 is below, 8 left
// and 12 above. One that falls outside the area is moved to 10 inside the left or top edge, or 40
// inside the right or bottom one. With the player at (1200, 650), number 0 would have x 1500 and
// gets 1240 - 40 = 1200, but keeps y 650, which is beyond 640 yet still inside the area.
TEST_F(Patterns, RingStandsThreeHundredAroundThePlayerClampedToTheArea) {
    struct Case {
        const char* what;
        Spot player;
        std::vector<std::pair<int, Spot>> checked; // enemy number and where it stands
    } cases[] = {
        {"player at the centre",
         {640, 360},
         {{0, {940, 360}}, {4, {640, 660}}, {8, {340, 360}}, {12, {640, 60}}}},
        {"player near the top-left corner", {100, 100}, {{0, {400, 100}}, {8, {20, 100}}, {12, {100, 20}}}},
        {"player near the bottom-right corner",
         {1200, 650},
         {{0, {1200, 650}}, {4, {1200, 640}}, {8, {900, 650}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.objects.clear();
        rig.sounds.clear();
        std::vector<int> tosses = peekDraws(16);
        auto target = rig.target();
        EXPECT_TRUE(PatternSpawner::ring(target, area(), c.player.x, c.player.y));
        auto made = rig.created();
        ASSERT_EQ(16u, made.size());
        for (auto& [i, spot] : c.checked) {
            SCOPED_TRACE("enemy " + std::to_string(i));
            expectAt(made[i], spot);
        }
        std::vector<int> expectedSounds;
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE("enemy " + std::to_string(i));
            EXPECT_EQ(tossedType(tosses[i]), made[i]->type);
            expectedSounds.push_back(soundOf(made[i]->type));
            EXPECT_GE(made[i]->x, 10.0f);
            EXPECT_LE(made[i]->x, 1240.0f);
            EXPECT_GE(made[i]->y, 10.0f);
            EXPECT_LE(made[i]->y, 680.0f);
        }
        EXPECT_EQ(expectedSounds, rig.sounds);
    }
}

// A line is ten enemies, 63 apart in a column or 119 apart in a row. Counting starts at the left
// or top end, so the last stands at 10 + 9 * 63 = 577 or 10 + 9 * 119 = 1081.
TEST_F(Patterns, LinesRunAlongTheChosenSide) {
    struct Side {
        const char* what;
        Spot first, step;
        // Points away from the chosen side into the arena: an orange line in the right column gets
        // (-1, 0).
        float dirX, dirY; // of an orange line from that side
    } sides[] = {
        {"left column", {10, 10}, {0, 63}, 1, 0},
        {"right column", {1240, 10}, {0, 63}, -1, 0},
        {"top row", {10, 10}, {119, 0}, 0, 1},
        {"bottom row", {10, 680}, {119, 0}, 0, -1},
    };
    for (int side = 0; side < 4; ++side) {
        const Side& s = sides[side];
        SCOPED_TRACE(s.what);
        for (bool orange : {false, true}) {
            SCOPED_TRACE(orange ? "orange line" : "edge line");
            rig.objects.clear();
            rig.sounds.clear();
            Random::setState(stateWhoseNextDrawIs(4, side));
            // One draw for the side and ten tosses, which is why enemy i of an edge line is
            // compared with draws[i + 1]. An orange line has a fixed kind, so the tosses are not
            // used for it.
            std::vector<int> draws = peekDraws(11);
            auto target = rig.target();
            EXPECT_TRUE(orange ? PatternSpawner::orangeLine(target, area())
                               : PatternSpawner::edgeLine(target, area()));
            auto made = rig.created();
            ASSERT_EQ(10u, made.size());
            std::vector<int> expectedSounds;
            for (int i = 0; i < 10; ++i) {
                SCOPED_TRACE("enemy " + std::to_string(i));
                expectAt(made[i], {s.first.x + i * s.step.x, s.first.y + i * s.step.y});
                expectImagesOfItsKind(made[i]);
                if (orange) {
                    EXPECT_EQ(6, made[i]->type);
                    EXPECT_EQ(s.dirX, made[i]->dirX);
                    EXPECT_EQ(s.dirY, made[i]->dirY);
                } else {
                    EXPECT_EQ(tossedType(draws[i + 1]), made[i]->type);
                    expectedSounds.push_back(soundOf(made[i]->type));
                }
            }
            if (orange)
                expectedSounds = {10};
            EXPECT_EQ(expectedSounds, rig.sounds);
        }
    }
}

// Side 3 is the bottom row. The camera moves the area's left edge to -100 + 10 = -90 and its
// bottom to 50 + 680 = 730, and the last enemy ends at -90 + 1071 = 981.
TEST_F(Patterns, EdgeLinesFollowTheCamera) {
    draw->cameraX = -100.0f;
    draw->cameraY = 50.0f;
    Random::setState(stateWhoseNextDrawIs(4, 3));
    auto target = rig.target();
    PatternSpawner::edgeLine(target, area());
    auto made = rig.created();
    ASSERT_EQ(10u, made.size());
    expectAt(made[0], {-90, 730});
    expectAt(made[9], {-90 + 9 * 119, 730});
}

TEST_F(Patterns, StreamSpawnsTwentyAHundredMillisecondsApartThenPauses) {
    headless.setClock(9000);
    auto player = std::make_shared<Player>(640.0f, 360.0f);
    auto target = rig.target();
    spawner.pattern = 9; // a stream in Evolved's table
    spawner.newPattern = false;
    std::vector<int> spawnTimes;
    std::vector<int> draws;
    // One-millisecond frames show the exact moment each spawn becomes due.
    while (!spawner.newPattern && headless.clock() < 20000) {
        headless.advance(1);
        // Peeked before the update because a spawn uses up three draws; they are kept only if the
        // list grew in this frame.
        std::vector<int> next = peekDraws(3);
        std::size_t before = rig.objects.size();
        spawner.update(target, *draw, *player);
        if (rig.objects.size() != before) {
            spawnTimes.push_back(static_cast<int>(headless.clock()));
            draws.insert(draws.end(), next.begin(), next.end());
        }
    }
    ASSERT_EQ(20u, spawnTimes.size());
    EXPECT_EQ(9001, spawnTimes[0]);
    for (std::size_t i = 1; i < spawnTimes.size(); ++i) {
        // The next spawn needs more than 100 ms to pass, so at one frame per millisecond the gap
        // is 101. Twenty spawns run from 9001 to 9001 + 19 * 101 = 10920.
        EXPECT_EQ(101, spawnTimes[i] - spawnTimes[i - 1]) << "spawn " << i;
    }
    auto made = rig.created();
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE("enemy " + std::to_string(i));
        // x, then y, then the kind.
        expectAt(made[i], {10.0f + draws[3 * i] % 1230, 10.0f + draws[3 * i + 1] % 670});
        EXPECT_EQ(tossedType(draws[3 * i + 2]), made[i]->type);
        EXPECT_EQ(soundOf(made[i]->type), rig.sounds[i]);
    }
    // The frame after the twentieth finishes the stream and starts Evolved's 5000 ms pause.
    EXPECT_EQ(spawnTimes.back() + 101, static_cast<int>(headless.clock()));
    // The finishing frame, at 11021, makes no enemy; it clears the count for the next pattern and
    // sets the next spawn time to 16021.
    EXPECT_EQ(0, spawner.patternCount);
    EXPECT_EQ(spawner.now + 5000, spawner.nextSpawnTime);
}

// A death marks the pattern as over and sets the pause, but keeps patternCount. The stream ends at
// a count of 20, so after five spawns the next one starts at 5 and makes 15.
TEST_F(Patterns, APatternDrawnAfterADeathCarriesOnTheCount) {
    headless.setClock(9000);
    auto player = std::make_shared<Player>(640.0f, 360.0f);
    auto game = rig.game;
    std::shared_ptr<SoundManager> noSound;
    game->spawner.pattern = 9;
    game->spawner.newPattern = false;
    for (int i = 0; i < 5; ++i) {
        headless.advance(101);
        game->update(rig.objects, draw, player, noSound);
    }
    ASSERT_EQ(5, game->spawner.patternCount);
    ASSERT_FALSE(game->playerDied(rig.objects));
    EXPECT_TRUE(rig.objects.empty());
    EXPECT_EQ(5, game->spawner.patternCount);
    // Once the pause is over, a new stream (pattern 10) runs only the remaining fifteen.
    headless.advance(2001);
    // The pause runs to 9505 + 2000 = 11505 and the clock now reads 11506. The frame's first draw,
    // taken modulo 15, gives the pattern number.
    Random::setState(stateWhoseNextDrawIs(15, 10));
    int frames = 0;
    do {
        game->update(rig.objects, draw, player, noSound);
        headless.advance(101);
    } while (!game->spawner.newPattern && ++frames < 100);
    EXPECT_EQ(10, game->spawner.pattern);
    EXPECT_EQ(15u, rig.objects.size());
}

namespace {

// Recognises a finished pattern by what it made: only the corner rounds make 24, the stream 20,
// the box and the ring 16 (the box's first at the player's offset corner), the lines 10.
PatternShape recognise(const std::vector<std::shared_ptr<GameObject>>& made, Spot player) {
    switch (made.size()) {
    case 24:
        return PatternShape::CornerRounds;
    case 20:
        return PatternShape::Stream;
    case 16:
        // Holds for an unclamped box, whose first enemy has x 640 - 400 = 240; the ring's first
        // stands at 940.
        return made[0]->x == player.x - 400 ? PatternShape::Box : PatternShape::Ring;
    case 10:
        return made[0]->type == 6 ? PatternShape::OrangeLine : PatternShape::EdgeLine;
    default:
        ADD_FAILURE() << made.size() << " enemies match no pattern";
        return PatternShape::Box;
    }
}

const char* shapeName(PatternShape shape) {
    switch (shape) {
    case PatternShape::CornerRounds:
        return "corner rounds";
    case PatternShape::Box:
        return "box";
    case PatternShape::Ring:
        return "ring";
    case PatternShape::Stream:
        return "stream";
    case PatternShape::EdgeLine:
        return "edge line";
    case PatternShape::OrangeLine:
        return "orange line";
    }
    return "?";
}

struct TableRow {
    PatternShape shape;
    int pauseBase, pauseSpread; // pause = base + (spread ? last draw % spread : 0)
};

} // namespace

class PatternTables : public ModeFixture {
  protected:
    // Plays pattern number p of the mode from its first frame to its end; checks the shape that
    // came out and the pause it set.
    template <typename Mode>
    void playEveryNumber(const std::vector<TableRow>& table, const std::vector<ExpectedImage>& images) {
        const int n = static_cast<int>(table.size());
        for (int p = 0; p < n; ++p) {
            SCOPED_TRACE(std::string(Mode::patternTableName) + " pattern " + std::to_string(p));
            auto game = std::make_shared<Mode>();
            registerNames(game->assets, images);
            auto player = std::make_shared<Player>(640.0f, 360.0f);
            std::shared_ptr<SoundManager> noSound;
            ObjectList objects;
            headless.setClock(30000);
            Random::setState(stateWhoseNextDrawIs(n, p));
            std::uint32_t lastFrameState = 0;
            int frames = 0;
            do {
                // 150 ms is longer than the stream's 100 ms step, so each frame adds one enemy and
                // the twenty-first finishes. Corner rounds come every seventh frame and end on
                // frame 36, still below the cap of 100.
                headless.advance(150);
                // Overwritten on each pass, so after the loop it holds the state from just before
                // the finishing frame.
                lastFrameState = Random::state();
                game->update(objects, draw, player, noSound);
            } while (!game->spawner.newPattern && ++frames < 100);
            ASSERT_TRUE(game->spawner.newPattern);
            EXPECT_EQ(p, game->spawner.pattern);
            EXPECT_EQ(0, game->spawner.patternCount);
            EXPECT_STREQ(shapeName(table[p].shape),
                         shapeName(recognise(inCreationOrder(objects), {640, 360})));
            // A random pause is the last draw of the finishing frame, after the last enemy's.
            int expectedPause = table[p].pauseBase;
            if (table[p].pauseSpread != 0) {
                // Replays the finishing frame's draws from the saved state up to the current one
                // and keeps the last, which leaves the generator where it was. For Deadline's
                // corner rounds the pause is 1000 + last % 2000, so from 1000 to 2999.
                std::uint32_t end = Random::state();
                Random::setState(lastFrameState);
                int last = 0;
                while (Random::state() != end)
                    last = Random::rand();
                expectedPause += last % table[p].pauseSpread;
            }
            EXPECT_EQ(game->spawner.now + expectedPause, game->spawner.nextSpawnTime);
        }
    }
};

struct EvolvedForTable : EvolvedGame {
    static constexpr const char* patternTableName = "Evolved";
};
struct DeadlineForTable : DeadlineGame {
    static constexpr const char* patternTableName = "Deadline";
};

TEST_F(PatternTables, EvolvedPlaysFifteenNumbersWithFixedPauses) {
    const TableRow corners{PatternShape::CornerRounds, 3000, 0}, box{PatternShape::Box, 6000, 0},
        ring{PatternShape::Ring, 1000, 0}, stream{PatternShape::Stream, 5000, 0},
        edge{PatternShape::EdgeLine, 5000, 0}, orange{PatternShape::OrangeLine, 1000, 0};
    playEveryNumber<EvolvedForTable>({corners, corners, corners, corners, box, box, ring, ring, ring, stream,
                                      stream, edge, edge, orange, orange},
                                     fullModeImages());
}

TEST_F(PatternTables, DeadlinePlaysTwelveNumbersWithRandomPauses) {
    const TableRow corners{PatternShape::CornerRounds, 1000, 2000}, box{PatternShape::Box, 3000, 3000},
        ring{PatternShape::Ring, 1000, 4000}, stream{PatternShape::Stream, 1000, 2000},
        edge{PatternShape::EdgeLine, 1000, 1000};
    // Numbers 0 and 1 are corner rounds, 2 and 3 the box, 4 and 5 the ring, 6 to 10 the stream and
    // 11 the edge line. There is no orange line, which matches deadlineImages lacking the orange
    // images.
    playEveryNumber<DeadlineForTable>(
        {corners, corners, box, box, ring, ring, stream, stream, stream, stream, stream, edge},
        deadlineImages());
}

TEST_F(PatternTables, TheFirstSpawnWaitsForTheAbsoluteTimeThreeThousand) {
    auto player = std::make_shared<Player>(640.0f, 360.0f);
    std::shared_ptr<SoundManager> noSound;
    // A mode made at 2000 starts at the same 3000 as one made at 0: the wait does not count from
    // its creation.
    for (std::uint32_t created : {0u, 2000u}) {
        SCOPED_TRACE("mode made at " + std::to_string(created));
        headless.setClock(created);
        auto game = std::make_shared<DeadlineGame>();
        registerNames(game->assets, deadlineImages());
        ObjectList objects;
        headless.setClock(3000);
        game->update(objects, draw, player, noSound);
        EXPECT_TRUE(objects.empty());
        EXPECT_TRUE(game->spawner.newPattern);
        headless.setClock(3001);
        game->update(objects, draw, player, noSound);
        EXPECT_FALSE(objects.empty());
    }
}

class SpawnSounds : public ModeFixture {};

TEST_F(SpawnSounds, ChirpsGoThroughTheWorldsSoundManager) {
    enterDataFolder();
    struct Case {
        const char* what;
        int pattern; // in Evolved's table
        bool chirps;
    } cases[] = {
        {"corner round", 0, true}, {"box, which spawns silently", 4, false}, {"orange line", 13, true}};
    auto player = std::make_shared<Player>(640.0f, 360.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case, so a chirp from the corner round cannot still be playing
        // when the silent box is checked.
        auto soundManager = std::make_shared<SoundManager>();
        ASSERT_TRUE(headless.boxes.empty());
        auto game = std::make_shared<EvolvedGame>();
        ASSERT_TRUE(game->loadAssets());
        // Past the first spawn time of 3000, so a single update is enough to start the pattern and
        // spawn.
        headless.setClock(10000);
        Random::setState(stateWhoseNextDrawIs(15, c.pattern));
        ObjectList objects;
        game->update(objects, draw, player, soundManager);
        EXPECT_FALSE(objects.empty());
        EXPECT_EQ(c.chirps, soundManager->effectsChannel.isPlaying(nullptr) == AudioResult::Ok);
    }
}
