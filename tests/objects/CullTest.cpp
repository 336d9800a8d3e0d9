// The end-of-frame cull: which objects leave the list, and what each leaves behind (points, a
// burst, a sound, three minis).
#include "objects/Cull.h"
#include "audio/SoundManager.h"
#include "modes/GameState.h"
#include "objects/Bullet.h"
#include "objects/Enemy.h"
#include "objects/EnemyBlue.h"
#include "objects/EnemyOrange.h"
#include "objects/EnemyPurple.h"
#include "objects/ParticleEmitter.h"
#include "objects/Player.h"
#include "render/Draw.h"
#include "support/KitFixture.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
// A mode that records what the cull scores and answers image names from a fixed table.
class RecordingGame : public GameState {
  public:
    bool loadAssets() override { return true; }
    void update(ObjectList&, std::shared_ptr<Draw>&, std::shared_ptr<Player>&,
                std::shared_ptr<SoundManager>&) override {}
    std::shared_ptr<Asset> getAsset(int) override { return nullptr; }
    // A name missing from the table gives 0, so a misspelt image name shows up as index 0 on a
    // mini instead of failing here.
    int findAsset(std::string name) override {
        auto it = images.find(name);
        return it == images.end() ? 0 : it->second;
    }
    int getScore() override { return 0; }
    std::string getScoreFile() override { return "test"; }
    bool playerDied(ObjectList&) override { return false; }
    void resetScore() override {}
    // Keeps the type instead of adding points, so a test sees both how often the cull scored and
    // for what. The record grows until a test clears it.
    bool addScore(int type) override {
        scored.push_back(type);
        return true;
    }
    bool drawHud(Draw*) override { return true; }
    void tick(std::shared_ptr<Player>) override {}

    // The two numbers differ so that a mini whose image and death image were swapped would fail
    // the checks on 11 and 12.
    std::map<std::string, int> images = {{"enemy_purple_mini", 11}, {"particle_purple", 12}};
    std::vector<int> scored; // the type of every addScore, in order
};

// Holds what cullObject needs, so a test fills objects, runs cullPass and then reads the lists,
// the recorded scores and the sound channel. This state lasts for a whole test, which is why the
// table-driven loops reset it for each case.
class Cull : public KitFixture {
  protected:
    void SetUp() override {
        // The base setup has to come first, because Draw opens its screen through the kit.
        KitFixture::SetUp();
        enterDataFolder();
        draw = std::make_unique<Draw>(nullptr);
        freshSound();
    }

    // The mixer is one per process: the old manager must go before the next one opens it.
    void freshSound() {
        // Without this reset the assignment below would build the new manager while the old one
        // still existed, since the right-hand side is evaluated before the old pointer is
        // released.
        sound.reset();
        sound = std::make_unique<SoundManager>();
    }

    // The World's removal step: front to back, unlinking what the cull takes out.
    void cullPass() {
        // The header has no increment because the body picks the next position: erase returns the
        // element after the removed one, otherwise the iterator steps on. The cull may add minis
        // at the front during the call, which is behind the iterator, so this pass does not reach
        // them. The loop depends on such an insertion leaving the iterator valid.
        for (auto it = objects.begin(); it != objects.end();) {
            if (cullObject(*it, *draw, game, emitters, *sound, objects))
                it = objects.erase(it);
            else
                ++it;
        }
    }

    // Reads the result code alone: Ok counts as playing. It cannot tell which sound is heard or
    // which pass started it, so a test calls freshSound before a pass whose sound it wants to
    // judge.
    bool explosionSounding() { return sound->effectsChannel.isPlaying(nullptr) == AudioResult::Ok; }

    std::unique_ptr<Draw> draw;
    std::unique_ptr<SoundManager> sound;
    RecordingGame game;
    ObjectList objects;
    EmitterList emitters;
};

// Returns the base pointer so that the table's lambdas share one return type. The image is 1 and
// the death image 2; the box is 32 x 32, which the edge positions in the tables rely on.
std::shared_ptr<GameObject> blueAt(float x, float y) {
    return std::make_shared<EnemyBlue>(x, y, 1, 2);
}
} // namespace

// Runs each case as a list of one object. An object stays while its box touches or lies inside the
// camera's 1280 x 720 view, so a blue at x = 1248 ends exactly at 1248 + 32 = 1280 and is kept,
// while 1248.5 is out. A box that still overlaps the view but crosses an edge is already taken
// out.
TEST_F(Cull, TakesOutTheDeadAndWhatLeftTheArenaAndKeepsWhatTouchesTheEdge) {
    struct Case {
        std::string name;
        std::function<std::shared_ptr<GameObject>()> make;
        // The top left corner of the arena in world coordinates. With the camera at (-100, 40) the
        // arena spans -100 to 1180 across and 40 to 760 down, so a blue at y = 728 ends at 760 and
        // just stays.
        float cameraX, cameraY;
        bool culled;
    };
    // Stands well inside the arena, so the alive flag is the one possible reason for its removal.
    auto dead = [] {
        auto o = blueAt(500, 300);
        o->alive = false;
        return o;
    };
    auto narrowPlayer = [] { // the virtual 32 x 32 box counts, not the stored width
        // 1249 + 32 = 1281 lies past the edge at 1280, whereas the stored width would give 1249 +
        // 1 = 1250, still inside. The case therefore fails if the cull reads the field instead of
        // getWidth.
        auto p = std::make_shared<Player>(1249, 300);
        p->setWidth(1);
        return p;
    };
    const std::vector<Case> cases = {
        {"alive inside", [] { return blueAt(500, 300); }, 0, 0, false},
        {"touching the left edge", [] { return blueAt(0, 300); }, 0, 0, false},
        {"touching the right edge", [] { return blueAt(1248, 300); }, 0, 0, false},
        {"touching the top edge", [] { return blueAt(500, 0); }, 0, 0, false},
        {"touching the bottom edge", [] { return blueAt(500, 688); }, 0, 0, false},
        {"mini touching the right edge", [] { return std::make_shared<Enemy>(8, 8, 1272, 300, 3, 0, 0); }, 0,
         0, false},
        {"half a pixel past the left edge", [] { return blueAt(-0.5f, 300); }, 0, 0, true},
        {"half a pixel past the right edge", [] { return blueAt(1248.5f, 300); }, 0, 0, true},
        {"half a pixel past the top edge", [] { return blueAt(500, -0.5f); }, 0, 0, true},
        {"half a pixel past the bottom edge", [] { return blueAt(500, 688.5f); }, 0, 0, true},
        {"dead inside", dead, 0, 0, true},
        {"ship past the right edge by its fixed box", narrowPlayer, 0, 0, true},
        {"camera moved: touching its left edge", [] { return blueAt(-100, 300); }, -100, 40, false},
        {"camera moved: past its left edge", [] { return blueAt(-100.5f, 300); }, -100, 40, true},
        {"camera moved: past its top edge", [] { return blueAt(0, 39); }, -100, 40, true},
        {"camera moved: touching its bottom edge", [] { return blueAt(0, 728); }, -100, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        draw->cameraX = c.cameraX;
        draw->cameraY = c.cameraY;
        objects = {c.make()};
        // Emitters and scores pile up across passes, so both are emptied to make the counts below
        // belong to this case.
        emitters.clear();
        game.scored.clear();
        cullPass();
        EXPECT_EQ(c.culled, objects.empty());
        // The burst and the score go together with the removal: one of each for a culled object,
        // none for one that stays.
        EXPECT_EQ(c.culled ? 1u : 0u, emitters.size());
        EXPECT_EQ(c.culled ? 1u : 0u, game.scored.size());
    }
}

// Culls each kind alone, either dead inside the arena or alive past the left edge. The effects
// must not depend on which of the two it was: a purple splits and an enemy sounds both ways, while
// a bullet stays silent both ways.
TEST_F(Cull, EveryKindLeavesABurstAtItsCornerAndOnlyTheEnemySideSounds) {
    struct Case {
        std::string name;
        std::function<std::shared_ptr<GameObject>()> make;
        bool shot; // dead inside; otherwise escaped past the left edge
        bool sounds;
        // Also the expected length of the list after the pass, since the object itself is gone by
        // then.
        std::size_t minis;
    };
    const std::vector<Case> cases = {
        {"shot blue", [] { return std::make_shared<EnemyBlue>(0, 0, 1, 7); }, true, true, 0},
        {"escaped blue", [] { return std::make_shared<EnemyBlue>(0, 0, 1, 7); }, false, true, 0},
        {"shot purple", [] { return std::make_shared<EnemyPurple>(0, 0, 1, 7); }, true, true, 3},
        {"escaped purple", [] { return std::make_shared<EnemyPurple>(0, 0, 1, 7); }, false, true, 3},
        {"shot mini", [] { return std::make_shared<Enemy>(8, 8, 0, 0, 3, 1, 7); }, true, true, 0},
        {"escaped orange", [] { return std::make_shared<EnemyOrange>(0, 0, 1, 7); }, false, true, 0},
        {"spent bullet", [] { return std::make_shared<Bullet>(0, 0, 1, 0, 10, 0); }, true, false, 0},
        {"escaped bullet", [] { return std::make_shared<Bullet>(0, 0, 1, 0, 10, 0); }, false, false, 0},
        {"ship dead at game over", [] { return std::make_shared<Player>(0, 0); }, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A sound started by the previous case could still be playing and would make a silent
        // bullet look as if it had sounded.
        freshSound();
        // This pointer keeps the object alive after the list drops it, so its type and corner can
        // still be compared below.
        auto o = c.make();
        // Set by hand because the bullet and the ship take no death image in their constructors;
        // the burst must show this index.
        o->deathImageIndex = 7;
        // Replaces the position given in the table: 400 is well inside, -3 is past the left edge.
        // Together with the alive flag this leaves each case exactly one reason to be culled.
        o->x = c.shot ? 400 : -3;
        o->y = 300;
        o->alive = !c.shot;
        objects = {o};
        // An emitter already in the list shows on which end the new burst is added.
        auto earlier = std::make_shared<ParticleEmitter>(0, 0, 1, 0, 0.0f);
        emitters = {earlier};
        game.scored.clear();

        cullPass();

        EXPECT_EQ(c.minis, objects.size());
        EXPECT_EQ(std::vector<int>{o->type}, game.scored)
            << "scored once, by type; the mode's table gives points";
        // Stops the test on a wrong count, because front and back below stand for the earlier
        // emitter and the burst only when there are exactly two.
        ASSERT_EQ(2u, emitters.size());
        EXPECT_EQ(earlier, emitters.front()) << "the burst goes to the back";
        const ParticleEmitter& burst = *emitters.back();
        EXPECT_EQ(o->x, burst.x);
        EXPECT_EQ(o->y, burst.y);
        EXPECT_EQ(0, burst.kind);
        EXPECT_EQ(0.0f, burst.angle);
        EXPECT_EQ(7, burst.imageIndex);
        EXPECT_EQ(1000.0f, burst.lifetime);
        EXPECT_EQ(10, burst.particleCount());
        EXPECT_TRUE(burst.active);
        EXPECT_EQ(c.sounds, explosionSounding());
    }
}

// Checks where the minis go, in which order they stand, and that the running pass leaves them for
// the next one.
TEST_F(Cull, PurpleSplitsIntoThreeMinisAtTheFrontThatThisPassDoesNotExamine) {
    auto ahead = blueAt(100, 100);
    // With the parent at (0, 0) the minis' positions are also their offsets from its corner, and
    // the offset of -16 puts one of them outside the arena.
    auto purple = std::make_shared<EnemyPurple>(0, 0, 1, 2); // at the arena's corner
    purple->alive = false;
    auto behind = blueAt(200, 200);
    objects = {ahead, purple, behind};

    cullPass();

    // Front to back: the last mini made, then the first two, then what was already there. The
    // first mini, at (16, -16), is above the arena, yet this pass left it alone.
    struct Expect {
        float x, y;
    };
    const std::vector<Expect> minis = {{32, 32}, {0, 32}, {16, -16}};
    // Two neighbours plus three minis; the purple itself has been unlinked.
    ASSERT_EQ(5u, objects.size());
    auto it = objects.begin();
    for (const auto& m : minis) {
        SCOPED_TRACE("mini at " + std::to_string(m.x) + ", " + std::to_string(m.y));
        // The cast gives null for an object that is not an Enemy, and the assertion then stops
        // before the pointer is used.
        auto mini = std::dynamic_pointer_cast<Enemy>(*it++);
        ASSERT_NE(nullptr, mini);
        EXPECT_EQ(m.x, mini->x);
        EXPECT_EQ(m.y, mini->y);
        EXPECT_EQ(3, mini->type);
        EXPECT_EQ(3, mini->enemyType);
        EXPECT_EQ(8, mini->getWidth());
        EXPECT_EQ(8, mini->getHeight());
        EXPECT_EQ(11, mini->imageIndex);
        EXPECT_EQ(12, mini->deathImageIndex);
        EXPECT_TRUE(mini->isSpawning());
    }
    // Compares pointers, so these must be the same two neighbours, still in their old order.
    EXPECT_EQ(ahead, *it++);
    EXPECT_EQ(behind, *it++);
    EXPECT_EQ(std::vector<int>{2}, game.scored);

    // The next frame's cull takes out the stray mini with its own points, burst and sound.
    freshSound();
    // The scores are not cleared along with the emitters, so the list below reads 2 for the purple
    // and then 3 for the stray mini.
    emitters.clear();
    cullPass();
    EXPECT_EQ(4u, objects.size());
    EXPECT_EQ((std::vector<int>{2, 3}), game.scored);
    ASSERT_EQ(1u, emitters.size());
    EXPECT_EQ(16.0f, emitters.front()->x);
    EXPECT_EQ(-16.0f, emitters.front()->y);
    // This is the death image the mini received from the table when it was made, not the parent's
    // 2.
    EXPECT_EQ(12, emitters.front()->imageIndex);
    EXPECT_TRUE(explosionSounding());
}
