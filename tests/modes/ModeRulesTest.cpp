// What a death means in each mode, Deadline's countdown, and every mode's HUD.
#include "ModeTestSupport.h"

#include "modes/DeadlineGame.h"
#include "modes/EvolvedGame.h"
#include "modes/WavesGame.h"
#include "objects/Bullet.h"
#include "objects/Enemy.h"
#include "objects/EnemyBlue.h"
#include "objects/EnemyOrange.h"
#include "objects/EnemyPurple.h"
#include "objects/Player.h"

namespace {

// A list as play leaves it: the ship, a bolt and one of every enemy-side object, one still
// spawning in.
ObjectList busyArena(const std::shared_ptr<Player>& player) {
    // Each push_front puts the newest object first, so the six objects read orange, Enemy, purple,
    // blue, bolt, ship. With the enemies gone, the bolt's type 1 still stands before the ship's 0,
    // which is why the cleared arenas below compare equal to {1, 0}.
    ObjectList objects;
    objects.push_front(player);
    objects.push_front(std::make_shared<Bullet>(50.0f, 50.0f, 1.0f, 0.0f, 10.0f, 0.0f));
    objects.push_front(std::make_shared<EnemyBlue>(100.0f, 100.0f, 12, 3));
    objects.push_front(std::make_shared<EnemyPurple>(200.0f, 100.0f, 10, 2));
    objects.push_front(std::make_shared<Enemy>(8, 8, 300.0f, 100.0f, 3, 11, 2));
    auto orange = std::make_shared<EnemyOrange>(400.0f, 100.0f, 14, 5);
    orange->spawnTimer = 0.0f;
    objects.push_front(orange);
    return objects;
}

std::vector<int> typesIn(const ObjectList& objects) {
    std::vector<int> types;
    for (const auto& object : objects)
        types.push_back(object->type);
    return types;
}

} // namespace

class ModeDeaths : public ModeFixture {};

// playerDied reports whether the game is over. Three deaths take lives from 3 to 0 and return
// false; the fourth finds no life left, returns true, and lives must stay at 0 instead of going to
// -1.
TEST_F(ModeDeaths, EvolvedSurvivesThreeDeathsAndTheFourthEndsTheGame) {
    headless.setClock(20000);
    auto game = std::make_shared<EvolvedGame>();
    auto player = std::make_shared<Player>(640.0f, 360.0f);
    game->points = 1500;
    // The count of 3 would show up a reset to 0, and with newPattern false the true seen after a
    // death must come from playerDied.
    game->spawner.patternCount = 3;
    game->spawner.newPattern = false;
    for (int death = 1; death <= 3; ++death) {
        SCOPED_TRACE("death " + std::to_string(death));
        ObjectList objects = busyArena(player);
        // Moves the clock before each death, to 20777, 21554 and 22331, so the expected pause ends
        // differ too: 22777, 23554 and 24331. A pause left over from the previous death would fail
        // the check.
        headless.advance(777);
        EXPECT_FALSE(game->playerDied(objects));
        EXPECT_EQ(3 - death, game->lives);
        // Only the ship and its bolt stay; the enemies go without points.
        EXPECT_EQ((std::vector<int>{1, 0}), typesIn(objects));
        EXPECT_EQ(1500, game->getScore());
        EXPECT_TRUE(game->spawner.newPattern);
        EXPECT_EQ(static_cast<int>(headless.clock()) + 2000, game->spawner.nextSpawnTime);
        EXPECT_EQ(3, game->spawner.patternCount);
        game->spawner.newPattern = false;
    }
    ObjectList objects = busyArena(player);
    int pauseBefore = game->spawner.nextSpawnTime;
    EXPECT_TRUE(game->playerDied(objects));
    EXPECT_EQ(0, game->lives);
    EXPECT_EQ(6u, objects.size()) << "the ending death leaves the arena to the cull";
    EXPECT_EQ(pauseBefore, game->spawner.nextSpawnTime);
}

TEST_F(ModeDeaths, DeadlineClearsTheArenaWhileTimeIsLeft) {
    headless.setClock(50000);
    auto game = std::make_shared<DeadlineGame>();
    auto player = std::make_shared<Player>(640.0f, 360.0f);
    game->points = 900;
    // One second is the smallest amount that still keeps the game going; the same game set to 0
    // further down gives the opposite answer.
    game->secondsLeft = 1;
    game->spawner.patternCount = 12;
    game->spawner.newPattern = false;
    ObjectList objects = busyArena(player);
    EXPECT_FALSE(game->playerDied(objects));
    EXPECT_EQ((std::vector<int>{1, 0}), typesIn(objects));
    EXPECT_EQ(900, game->getScore());
    EXPECT_EQ(1, game->secondsLeft);
    EXPECT_TRUE(game->spawner.newPattern);
    EXPECT_EQ(52000, game->spawner.nextSpawnTime);
    EXPECT_EQ(12, game->spawner.patternCount);

    game->secondsLeft = 0;
    objects = busyArena(player);
    EXPECT_TRUE(game->playerDied(objects));
    EXPECT_EQ(6u, objects.size());
}

TEST_F(ModeDeaths, WavesEndsAtTheFirstDeath) {
    auto game = std::make_shared<WavesGame>();
    auto player = std::make_shared<Player>(640.0f, 360.0f);
    ObjectList objects = busyArena(player);
    // No lives or time are set up for Waves: the first call already ends the game, and the ending
    // death leaves the six objects in place.
    EXPECT_TRUE(game->playerDied(objects));
    EXPECT_EQ(6u, objects.size());
    EXPECT_EQ(3000, game->nextSpawnTime);
}

// The death at 10000 sets the next spawn time to 12000. The comparison is strict, so the frame at
// 12000 still makes nothing and the one at 12001 makes the first enemies.
TEST_F(ModeDeaths, NothingSpawnsForTwoSecondsAfterADeath) {
    headless.setClock(10000);
    auto game = std::make_shared<EvolvedGame>();
    // Spawning looks images up by name, so the names must be registered before the first update;
    // no image file is read.
    registerNames(game->assets, fullModeImages());
    std::shared_ptr<SoundManager> noSound;
    auto player = std::make_shared<Player>(640.0f, 360.0f);
    ObjectList objects;
    EXPECT_FALSE(game->playerDied(objects));
    headless.setClock(12000);
    game->update(objects, draw, player, noSound);
    EXPECT_TRUE(objects.empty()) << "the pause ends only once the clock is past it";
    headless.setClock(12001);
    game->update(objects, draw, player, noSound);
    EXPECT_FALSE(objects.empty());
    EXPECT_EQ(12001, game->spawner.now);
}

class DeadlineCountdown : public ModeFixture {};

TEST_F(DeadlineCountdown, ShowsOneEightyThenOneSeventyNineAndEndsTheFrameAfterZero) {
    const std::uint32_t frameMs = 16;
    headless.setClock(40000);
    auto game = std::make_shared<DeadlineGame>();
    auto player = std::make_shared<Player>(640.0f, 360.0f);
    player->protectionTimer = 0.0f;
    ObjectList objects;
    std::vector<int> shown;           // the counter each frame's HUD showed
    std::vector<std::uint32_t> drops; // clock of the frames whose counter went down
    bool over = false;
    int frames = 0;
    // The cap is 20000 frames of 16 ms, or 320 seconds, well past the 180 needed, so a countdown
    // that stalls fails at the assertion on over instead of looping forever.
    while (!over && frames < 20000) {
        ++frames;
        headless.advance(frameMs);
        int before = game->secondsLeft;
        game->tick(player);
        if (game->secondsLeft != before)
            drops.push_back(headless.clock());
        // tick is the one call in this loop that receives the ship, so a ship no longer alive was
        // ended by it. playerDied then finds no seconds left and returns true, which stops the
        // loop after this frame's HUD has been recorded.
        if (!player->alive)
            over = game->playerDied(objects);
        headless.texts.clear();
        game->drawHud(draw.get());
        ASSERT_EQ(3u, headless.texts.size());
        shown.push_back(std::stoi(headless.texts[2].text));
    }
    ASSERT_TRUE(over);
    // The first drop comes on the second frame, 16 ms after the first, not after a full second.
    // The interval check below therefore measures from drop to drop, not from the start.
    EXPECT_EQ(180, shown[0]);
    EXPECT_EQ(179, shown[1]);
    ASSERT_EQ(180u, drops.size());
    // Every later second lasts 1000 ms plus at most two frames.
    for (std::size_t i = 1; i < drops.size(); ++i) {
        SCOPED_TRACE("second " + std::to_string(i));
        // Frames are 16 ms, so 1000 ms cannot be hit exactly: 63 frames make 1008 ms and 64 make
        // 1024, both inside the limit of 1032, while 65 would make 1040 and fail.
        EXPECT_GE(drops[i] - drops[i - 1], 1000u);
        EXPECT_LE(drops[i] - drops[i - 1], 1000u + 2 * frameMs);
    }
    // The frame that reached 0 and the game-over frame after it both show 0.
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(0, shown[shown.size() - 1]);
    EXPECT_EQ(0, shown[shown.size() - 2]);
    EXPECT_EQ(1, shown[shown.size() - 3]);
    EXPECT_EQ(0, game->secondsLeft);
}

TEST_F(DeadlineCountdown, ADeathNeitherStopsNorResetsTheCountdown) {
    headless.setClock(5000);
    auto game = std::make_shared<DeadlineGame>();
    auto player = std::make_shared<Player>(640.0f, 360.0f);
    game->tick(player);
    headless.advance(16);
    game->tick(player);
    ASSERT_EQ(179, game->secondsLeft);
    ObjectList objects;
    EXPECT_FALSE(game->playerDied(objects));
    EXPECT_EQ(179, game->secondsLeft);
    // The frame whose clock reads exactly a second after the last drop is seen by the next frame.
    std::uint32_t lastDrop = headless.clock();
    // The clock has not moved since the drop at 5016, so these ticks come at 6015, 6016 and 6017.
    // The first two must leave 179 and the third brings 178.
    headless.setClock(lastDrop + 999);
    game->tick(player);
    headless.setClock(lastDrop + 1000);
    game->tick(player);
    EXPECT_EQ(179, game->secondsLeft);
    headless.setClock(lastDrop + 1001);
    game->tick(player);
    EXPECT_EQ(178, game->secondsLeft);
}

class ModeHud : public ModeFixture {};

TEST_F(ModeHud, EveryModeDrawsItsTextsInOrderWithTheirFonts) {
    using Text = HeadlessKit::DrawnText;
    const std::uint32_t green = 0xFF00FF00;
    auto evolved = std::make_shared<EvolvedGame>();
    evolved->points = 1234567;
    evolved->lives = 2;
    auto deadline = std::make_shared<DeadlineGame>();
    deadline->points = 999;
    deadline->secondsLeft = 57;
    auto waves = std::make_shared<WavesGame>();
    waves->points = 1000;
    struct Case {
        const char* what;
        GameState& game;
        // Integer division sets the positions: 1280 gives 190, 1080 and 640, and 1001 gives 1001 /
        // 8 + 30 = 155 and 1001 / 2 = 500, with the remainders dropped.
        int width;
        std::vector<Text> texts; // the font is the one in force: the menu's for "SCORE"
    } cases[] = {
        {"Evolved",
         *evolved,
         1280,
         {{190, 20, green, "SCORE", "Menu", 40, 700},
          {1080, 40, green, "Lives: 2", "Tahoma", 30, 100},
          {190, 40, green, "1,234,567", "Tahoma", 30, 100}}},
        {"Deadline",
         *deadline,
         1280,
         {{190, 20, green, "SCORE", "Menu", 40, 700},
          {190, 40, green, "999", "Tahoma", 30, 100},
          {640, 40, green, "57", "Tahoma", 30, 100}}},
        {"Waves",
         *waves,
         1280,
         {{190, 20, green, "SCORE", "Menu", 40, 700}, {190, 40, green, "1,000", "Tahoma", 30, 100}}},
        // The positions follow Draw's width: 1000 / 8 + 30, 1000 - 200 and 1000 / 2.
        {"Evolved on a narrower screen",
         *evolved,
         1000,
         {{155, 20, green, "SCORE", "Menu", 40, 700},
          {800, 40, green, "Lives: 2", "Tahoma", 30, 100},
          {155, 40, green, "1,234,567", "Tahoma", 30, 100}}},
        {"Deadline on an odd width",
         *deadline,
         1001,
         {{155, 20, green, "SCORE", "Menu", 40, 700},
          {155, 40, green, "999", "Tahoma", 30, 100},
          {500, 40, green, "57", "Tahoma", 30, 100}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        draw->width = c.width;
        // drawHud sets no font before "SCORE" and leaves its own font behind, so this must be set
        // again for each case, or the later cases would draw "SCORE" in Tahoma.
        headless.setFont("Menu", 40, 700);
        headless.texts.clear();
        EXPECT_TRUE(c.game.drawHud(draw.get()));
        ASSERT_EQ(c.texts.size(), headless.texts.size());
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            const Text& want = c.texts[i];
            const Text& got = headless.texts[i];
            SCOPED_TRACE(want.text);
            EXPECT_EQ(want.text, got.text);
            EXPECT_EQ(want.x, got.x);
            EXPECT_EQ(want.y, got.y);
            EXPECT_EQ(want.argb, got.argb);
            EXPECT_EQ(want.face, got.face);
            EXPECT_EQ(want.height, got.height);
            EXPECT_EQ(want.weight, got.weight);
        }
        // The HUD leaves "Tahoma" 24 current, so the next frame's "SCORE" is drawn with it.
        headless.texts.clear();
        c.game.drawHud(draw.get());
        EXPECT_EQ("Tahoma", headless.texts[0].face);
        EXPECT_EQ(24, headless.texts[0].height);
        EXPECT_EQ(100, headless.texts[0].weight);
    }
}

TEST_F(ModeHud, EvolvedCountsTheLivesDownToZero) {
    headless.setClock(10000);
    auto game = std::make_shared<EvolvedGame>();
    std::vector<std::string> shown;
    ObjectList objects;
    // The HUD is drawn before each death, so the first text shows the full 3 lives and the last
    // shows 0, just before the fourth call ends the loop.
    do {
        headless.texts.clear();
        game->drawHud(draw.get());
        shown.push_back(headless.texts.at(1).text);
    } while (!game->playerDied(objects));
    EXPECT_EQ((std::vector<std::string>{"Lives: 3", "Lives: 2", "Lives: 1", "Lives: 0"}), shown);
}
