// Explosion and trail bursts: their particles, their draws from the generator, their flight,
// frames and lifetimes.
#include "objects/ParticleEmitter.h"
#include "numeric/Trig.h"
#include "objects/GameObject.h"
#include "support/KitFixture.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {
// Trig and the generator are used below as the emitter uses them, so each test can work out its
// expected values independently and compare them with the particles.
class Particles : public KitFixture {};

// Whole degrees of a particle's heading relative to a centre direction.
int headingDegrees(const GameObject& p, float centre) {
    // The subtraction can give a negative angle, which callers wanting 0 to 359 must wrap
    // themselves. Rounding, not truncating, matters because float directions rarely land on a
    // whole degree: 35.9999 must count as 36.
    double heading = trig::atan2(double(p.dirY), double(p.dirX)) - centre;
    return int(std::lround(heading * 180.0 / 3.141592653589793));
}
} // namespace

TEST_F(Particles, ExplosionIsARingOfTenAt36DegreeSteps) {
    // The generator is seeded twice with the same state: once to record the ten raw draws, and
    // again so that explode() consumes that same sequence. A raw draw of 7 becomes speed 7 % 3 + 1
    // = 2.
    Random::setState(777);
    std::vector<int> speeds;
    for (int i = 0; i < 10; ++i)
        speeds.push_back(Random::rand() % 3 + 1);
    Random::setState(777);

    ParticleEmitter e(50, 60, 0, 9, 0.0f);
    e.explode();
    EXPECT_EQ(1000.0f, e.lifetime);
    ASSERT_EQ(10, e.particleCount());
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("particle " + std::to_string(i));
        auto p = e.getParticle(i);
        // Adding 360 before the remainder folds negative headings back: particle 7 may measure
        // -108, and -108 + 360 = 252 = 7 * 36.
        EXPECT_EQ(i * 36, (headingDegrees(*p, 0.0f) + 360) % 360);
        // For particle 1, 36 degrees is about 0.628 radians, so the drawing angle is about 2.128.
        EXPECT_FLOAT_EQ(float(i * 36 * 3.141592653589793 / 180.0) + 1.5f, p->angle)
            << "drawn along its heading";
        EXPECT_EQ(float(speeds[i]), p->speed) << "one draw per particle, in particle order";
        EXPECT_EQ(50.0f, p->x);
        EXPECT_EQ(60.0f, p->y);
        EXPECT_EQ(4, p->getWidth());
        EXPECT_EQ(4, p->getHeight());
        EXPECT_EQ(9, p->imageIndex);
        EXPECT_EQ(0, p->frameCount);
    }
    EXPECT_EQ(1.0f, e.getParticle(0)->dirX) << "the first flies along +x";
    EXPECT_GT(e.getParticle(2)->dirY, 0.9f) << "the third (72 degrees) mostly down the screen";
}

TEST_F(Particles, TrailDrawsSpreadThenSpeedForEachOfItsTwoPuffs) {
    for (std::uint32_t seed : {1u, 2u, 99u, 4242u, 123456789u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random::setState(seed);
        // Order matters here: draws 0 and 1 are the first puff's spread and speed, draws 2 and 3
        // the second's.
        std::vector<int> draws;
        for (int i = 0; i < 4; ++i)
            draws.push_back(Random::rand());
        Random::setState(seed);

        ParticleEmitter e(200, 100, 1, 5, 0.7f);
        e.trail();
        EXPECT_EQ(500.0f, e.lifetime);
        ASSERT_EQ(2, e.particleCount());
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE("puff " + std::to_string(i));
            auto p = e.getParticle(i);
            // A raw draw of 47 gives 47 % 40 - 20 = -13 degrees from the emitter's angle.
            EXPECT_EQ(draws[2 * i] % 40 - 20, headingDegrees(*p, 0.7f));
            EXPECT_EQ(float(draws[2 * i + 1] % 2 + 1), p->speed);
            EXPECT_EQ(0.7f + 1.5f, p->angle) << "drawn along the emitter's angle, not its own heading";
            EXPECT_EQ(2, p->getWidth());
            EXPECT_EQ(2, p->getHeight());
            EXPECT_EQ(32, p->frameCount);
            EXPECT_EQ(0, p->frame);
            EXPECT_EQ(5, p->imageIndex);
            EXPECT_EQ(200.0f, p->x);
        }
    }
}

TEST_F(Particles, TrailSpreadCoversMinus20ToPlus19Degrees) {
    // The 500 emitters give 1000 samples for 40 possible values, so a gap would point to the range
    // and hardly to chance. The set is ordered, so its ends are the extremes.
    std::set<int> seen;
    for (int i = 0; i < 500; ++i) {
        ParticleEmitter e(0, 0, 1, 0, 0.0f);
        e.trail();
        for (auto& p : e.particles)
            seen.insert(headingDegrees(*p, 0.0f));
    }
    EXPECT_EQ(-20, *seen.begin());
    EXPECT_EQ(19, *seen.rbegin());
    EXPECT_EQ(40u, seen.size()) << "every whole degree in between";
}

TEST_F(Particles, UpdateMovesParticlesAndStepsTrailFramesEveryUpdate) {
    ParticleEmitter e(100, 100, 1, 0, 0.0f);
    e.trail();
    auto p = e.getParticle(0);
    // The drawn heading and speed are overwritten to make the flight predictable: 100 + 1 * 2 *
    // 1.5 = 103. The frame still advances by one, whatever the step's length.
    p->dirX = 1.0f;
    p->dirY = 0.0f;
    p->speed = 2.0f;
    e.update(1.5f);
    EXPECT_EQ(103.0f, p->x);
    EXPECT_EQ(100.0f, p->prevX);
    EXPECT_EQ(1, p->frame);

    p->frame = 30;
    e.update(1.0f);
    EXPECT_EQ(31, p->frame);
    e.update(1.0f);
    EXPECT_EQ(0, p->frame) << "the last of 32 frames wraps to the first";

    ParticleEmitter burst(0, 0, 0, 0, 0.0f);
    burst.explode();
    for (int i = 0; i < 3; ++i)
        burst.update(1.0f);
    for (auto& q : burst.particles)
        EXPECT_EQ(0, q->frame) << "explosion sparks stay on frame 0";
}

TEST_F(Particles, EmittersLiveUntilTheirAgeReachesTheLifetime) {
    struct Case {
        std::string name;
        bool explosion;
        float dt;
        int updatesAlive; // active after this many updates, finished after one more
    };
    // A step of 1.0 stands for 10 ms. At 1.6, 62 updates make 992 ms and the 63rd passes 1000; a
    // trail has 496 ms after 31. The 1.0 rows land exactly on the lifetime, so reaching it must
    // already end the emitter.
    const std::vector<Case> cases = {
        {"explosion at 16 ms frames: 63 updates", true, 1.6f, 62},
        {"trail at 16 ms frames: 32 updates", false, 1.6f, 31},
        {"explosion at 10 ms frames: exactly 1000 ms ends it", true, 1.0f, 99},
        {"trail at 10 ms frames: exactly 500 ms ends it", false, 1.0f, 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEmitter e(0, 0, c.explosion ? 0 : 1, 0, 0.0f);
        if (c.explosion)
            e.explode();
        else
            e.trail();
        for (int i = 0; i < c.updatesAlive; ++i)
            e.update(c.dt);
        EXPECT_TRUE(e.active);
        e.update(c.dt);
        EXPECT_FALSE(e.active);
    }
}

TEST_F(Particles, AVeryLongStepEndsAnEmitterAtOnceWithItsSparksFarOut) {
    ParticleEmitter e(0, 0, 0, 0, 0.0f);
    e.explode();
    // This is 1500 ms in one step, beyond both lifetimes. The particles still move in the update
    // that ends the emitter, and they stay in its list.
    e.update(150.0f);
    EXPECT_FALSE(e.active);
    for (auto& p : e.particles) {
        float distance = std::hypot(p->x, p->y);
        // Starting from the origin, distance is speed times step: speeds 1 to 3 give 150 to 450,
        // with a little slack for float rounding.
        EXPECT_NEAR(p->speed * 150.0f, distance, 0.01f);
        EXPECT_GE(distance, 149.99f);
        EXPECT_LE(distance, 450.01f);
    }

    ParticleEmitter t(0, 0, 1, 0, 0.0f);
    t.trail();
    t.update(150.0f);
    EXPECT_FALSE(t.active);
}
