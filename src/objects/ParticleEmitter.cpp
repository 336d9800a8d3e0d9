#include "objects/ParticleEmitter.h"
#include "numeric/Trig.h"

#include "numeric/Random.h"
#include "objects/GameObject.h"

#include <cmath>

namespace {
constexpr double kPi = 3.1415927; // the game's one value of pi, as the volley uses it
constexpr int kExplosionParticles = 10;
constexpr int kTrailParticles = 2;
constexpr int kTrailFrames = 32; // frames of the trail image, one per update
} // namespace

ParticleEmitter::ParticleEmitter(float x, float y, int kind, int imageIndex, float angle)
    : x(x), y(y), angle(angle), kind(kind), imageIndex(imageIndex) {}

// A ring of ten sparks at 36-degree steps, clockwise on screen from +x. One rand() per spark,
// in spark order, so a whole game replays the same bursts.
void ParticleEmitter::explode() {
    lifetime = 1000.0f;
    for (int i = 0; i < kExplosionParticles; ++i) {
        float a = float(i) * float(kPi) / 5.0f;
        float speed = float(Random::rand() % 3 + 1);
        auto particle = std::make_shared<GameObject>(4, 4, x, y, trig::cos(a), trig::sin(a), speed, a + 1.5f,
                                                     kParticleType);
        particles.push_back(particle);
        particle->imageIndex = imageIndex;
    }
}

// Two puffs within -20..+19 degrees of angle; they are drawn along angle itself, not their own
// heading. Two rand() per puff, spread first, then speed.
void ParticleEmitter::trail() {
    lifetime = 500.0f;
    for (int i = 0; i < kTrailParticles; ++i) {
        float spread = float((Random::rand() % 40 - 20) * kPi / 180.0);
        float heading = angle + spread;
        float dirX = trig::cos(heading);
        float dirY = trig::sin(heading);
        float speed = float(Random::rand() % 2 + 1);
        auto particle =
            std::make_shared<GameObject>(2, 2, x, y, dirX, dirY, speed, angle + 1.5f, kParticleType);
        particles.push_back(particle);
        particle->imageIndex = imageIndex;
        particle->frameCount = kTrailFrames;
    }
}

// Particles step their frame on every update, not on the 2000 ms clock of GameObject::update.
void ParticleEmitter::update(const float& dt) {
    for (auto& particle : particles) {
        particle->moveStraight(dt);
        particle->frame = particle->frame < particle->frameCount - 1 ? particle->frame + 1 : 0;
    }
    age = age + dt * 10;
    if (age >= lifetime)
        active = false;
}

std::shared_ptr<GameObject> ParticleEmitter::getParticle(int index) {
    return particles[std::size_t(index)];
}
