// The Waves mode's own spawner: walls of orange enemies, the rising rate and the escorts.
#include "ModeTestSupport.h"

#include "modes/WavesGame.h"
#include "objects/Enemy.h"
#include "objects/Player.h"

// The shared fixture for these tests. The base SetUp runs first because building the player
// already needs the clock it prepares. The player is passed to each update call.
class WavesSpawner : public ModeFixture {
  protected:
    void SetUp() override {
        ModeFixture::SetUp();
        player = std::make_shared<Player>(640.0f, 360.0f); // reads the kit's clock
    }
    // A mode made at startTime with every name registered.
    std::shared_ptr<WavesGame> makeGame(std::uint32_t startTime) {
        // The clock must be set before the mode is built, since elapsed time is counted from the
        // moment of construction.
        headless.setClock(startTime);
        auto game = std::make_shared<WavesGame>();
        registerNames(game->assets, fullModeImages());
        return game;
    }
    std::shared_ptr<Player> player;
    // Left null on purpose: update runs without a sound manager, and tests that care about chirps
    // record them through a SpawnTarget callback instead.
    std::shared_ptr<SoundManager> noSound;
};

TEST_F(WavesSpawner, WallsStandOnTheirSideAndCrossTheArena) {
    // Enemy i stands at first + i * step. A column spreads 14 enemies over 720 pixels, so the step
    // is 51.43 and the last one lands at 10 + 13 * 51.43 = 678.57. A row spreads 18 over 1280, so
    // the last one lands at 10 + 17 * 71.11 = 1218.89.
    struct Side {
        const char* what;
        std::size_t count;
        float firstX, firstY, stepX, stepY, lastX, lastY; // the last one approximately
        float dirX, dirY;
    } sides[] = {
        {"left column", 14, 10, 10, 0, 720.0f / 14, 10, 678.57f, 1, 0},
        {"right column", 14, 1240, 10, 0, 720.0f / 14, 1240, 678.57f, -1, 0},
        {"top row", 18, 10, 10, 1280.0f / 18, 0, 1218.89f, 10, 0, 1},
        {"bottom row", 18, 10, 680, 1280.0f / 18, 0, 1218.89f, 680, 0, -1},
    };
    auto game = makeGame(0);
    for (int side = 0; side < 4; ++side) {
        const Side& s = sides[side];
        SCOPED_TRACE(s.what);
        ObjectList objects;
        std::vector<int> sounds;
        SpawnTarget target{objects, *game, [&](int index) { sounds.push_back(index); }};
        // The first draw of spawnWall modulo 4 picks the side, so the generator is put in a state
        // whose next draw gives the wanted one.
        Random::setState(stateWhoseNextDrawIs(4, side));
        WavesGame::spawnWall(target, SpawnArea::of(*draw));
        auto made = inCreationOrder(objects);
        // Fatal on a wrong count, because made.back() below needs a non-empty list.
        ASSERT_EQ(s.count, made.size());
        for (std::size_t i = 0; i < made.size(); ++i) {
            SCOPED_TRACE("enemy " + std::to_string(i));
            EXPECT_EQ(6, made[i]->type);
            EXPECT_EQ(14, made[i]->imageIndex);
            EXPECT_EQ(5, made[i]->deathImageIndex);
            EXPECT_NEAR(s.firstX + i * s.stepX, made[i]->x, 1e-3);
            EXPECT_NEAR(s.firstY + i * s.stepY, made[i]->y, 1e-3);
            EXPECT_EQ(s.dirX, made[i]->dirX);
            EXPECT_EQ(s.dirY, made[i]->dirY);
            // Every enemy of a wall starts inside the arena.
            EXPECT_GE(made[i]->x, 0.0f);
            // The far edge counts too: the right column at 1240 ends at 1272, and the bottom row
            // at 680 ends at 712.
            EXPECT_LE(made[i]->x + 32, 1280.0f);
            EXPECT_GE(made[i]->y, 0.0f);
            EXPECT_LE(made[i]->y + 32, 720.0f);
        }
        // The table gives the last position to two decimals only, hence the wider tolerance.
        EXPECT_NEAR(s.lastX, made.back()->x, 0.01);
        EXPECT_NEAR(s.lastY, made.back()->y, 0.01);
        EXPECT_EQ(std::vector<int>{10}, sounds) << "one chirp for the whole wall";
    }
}

TEST_F(WavesSpawner, TheRateRisesAndEscortsJoinWithElapsedTime) {
    // Each threshold appears as its last millisecond and the one after it, which pins the
    // comparison as strictly greater: 15000 still gives 3000, 15001 gives 2000. Interval and
    // escorts do not always change together: at 120001 the interval drops to 100 while the escorts
    // stay at 5.
    struct Case {
        int elapsed, interval, escorts;
    } cases[] = {
        {0, 3000, 0},     {15000, 3000, 0}, {15001, 2000, 0}, {30000, 2000, 0},
        {30001, 1000, 1}, {60000, 1000, 1}, {60001, 500, 2},  {70000, 500, 2},
        {70001, 500, 3},  {80000, 500, 3},  {80001, 500, 4},  {100000, 500, 4},
        {100001, 500, 5}, {120000, 500, 5}, {120001, 100, 5}, {1000000, 100, 5},
    };
    // Later than 3000, when the first wall is due on the absolute clock, so a wall comes even with
    // 0 elapsed. Being non-zero, it also tells elapsed time from clock time.
    const std::uint32_t start = 7000;
    for (const auto& c : cases) {
        SCOPED_TRACE("elapsed " + std::to_string(c.elapsed));
        EXPECT_EQ(c.interval, WavesGame::waveInterval(c.elapsed));
        EXPECT_EQ(c.escorts, WavesGame::escortCount(c.elapsed));
        // The same through a frame of play: one wall, its escorts, and the next wall's time.
        auto game = makeGame(start);
        headless.setClock(start + c.elapsed);
        ObjectList objects;
        // Peeked before update uses up the draw, so the test knows which side the wall will take.
        int side = peekDraws(1)[0] % 4;
        game->update(objects, draw, player, noSound);
        EXPECT_EQ(c.elapsed, game->elapsed);
        std::size_t wall = side < 2 ? 14 : 18;
        EXPECT_EQ(wall + c.escorts, objects.size());
        // The next wall is counted from the current clock: with 0 elapsed that is 7000 + 0 + 3000
        // = 10000.
        EXPECT_EQ(static_cast<int>(start) + c.elapsed + c.interval, game->nextSpawnTime);
    }
}

TEST_F(WavesSpawner, EscortsComeAtRandomPointsAfterTheWallEachWithItsChirp) {
    auto game = makeGame(1000);
    // One millisecond past the last escort threshold, so five escorts join the wall.
    headless.setClock(1000 + 100001);
    ObjectList objects;
    // One draw for the side of the wall, then three for each of the five escorts.
    std::vector<int> draws = peekDraws(1 + 5 * 3);
    std::size_t wall = draws[0] % 4 < 2 ? 14 : 18;
    game->update(objects, draw, player, noSound);
    auto made = inCreationOrder(objects);
    ASSERT_EQ(wall + 5, made.size());
    std::vector<int> sounds;
    // Built after update has run, so the recorder hears only the escorts spawned directly below.
    SpawnTarget target{objects, *game, [&](int index) { sounds.push_back(index); }};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("escort " + std::to_string(i));
        // Escorts are created after the wall, so they follow it in creation order. Escort 2 uses
        // draws 7, 8 and 9.
        const auto& escort = made[wall + i];
        // x, then y, then the coin toss.
        EXPECT_FLOAT_EQ(10.0f + draws[1 + 3 * i] % 1230, escort->x);
        EXPECT_FLOAT_EQ(10.0f + draws[2 + 3 * i] % 670, escort->y);
        EXPECT_EQ(tossedType(draws[3 + 3 * i]), escort->type);
    }
    // The chirps, through the same block with a recorder.
    objects.clear();
    Random::setState(1);
    // Called directly, spawnEscorts makes no draw for a side, so the tosses of the two escorts are
    // draws 2 and 5.
    std::vector<int> tosses = peekDraws(6);
    WavesGame::spawnEscorts(target, SpawnArea::of(*draw), 2);
    EXPECT_EQ((std::vector<int>{tossedType(tosses[2]) == 5 ? 7 : 9, tossedType(tosses[5]) == 5 ? 7 : 9}),
              sounds);
}

TEST_F(WavesSpawner, WallsWaitForTheirTimeWhichRunsFromTheModesCreation) {
    auto game = makeGame(20000);
    ObjectList objects;
    // The first wall is due at the absolute 3000, long past: it comes on the first frame.
    headless.setClock(20010);
    game->update(objects, draw, player, noSound);
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(20010 + 3000, game->nextSpawnTime);
    // Emptied so that the next check sees only what the following frame spawns.
    objects.clear();
    headless.setClock(23010);
    game->update(objects, draw, player, noSound);
    // At exactly the due time nothing comes yet; the clock has to pass it. Elapsed time moves on
    // all the same.
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(3010, game->elapsed);
    headless.setClock(23011);
    game->update(objects, draw, player, noSound);
    EXPECT_FALSE(objects.empty());
}

TEST_F(WavesSpawner, WallsFollowTheCamera) {
    auto game = makeGame(0);
    draw->cameraX = 25.0f;
    draw->cameraY = -40.0f;
    ObjectList objects;
    SpawnTarget target{objects, *game, nullptr};
    // Side 1 is the right column.
    Random::setState(stateWhoseNextDrawIs(4, 1));
    WavesGame::spawnWall(target, SpawnArea::of(*draw));
    auto made = inCreationOrder(objects);
    ASSERT_EQ(14u, made.size());
    // The camera offset is added to the arena position: 1240 + 25 = 1265 and 10 - 40 = -30.
    EXPECT_FLOAT_EQ(1265.0f, made[0]->x);
    EXPECT_FLOAT_EQ(-30.0f, made[0]->y);
}
