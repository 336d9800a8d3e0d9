// ParticleEmitter: one short burst of particles, an explosion of ten or a trail of two. Owns its
// particles (plain GameObjects that never collide); World's emitters list owns the emitter and
// drops it once it is no longer active.
#pragma once

#include <memory>
#include <vector>

class GameObject;

class ParticleEmitter {
  public:
    // lifetime and age start at 0, active true, no particles until explode() or trail().
    ParticleEmitter(float x, float y, int kind, int imageIndex, float angle);

    void explode();                                     // lifetime 1000 ms, ten particles in a ring
    void trail();                                       // lifetime 500 ms, two particles around angle
    void update(const float& dt);                       // dt in units of 10 ms
    std::shared_ptr<GameObject> getParticle(int index); // no range check
    int particleCount() const { return int(particles.size()); }

    std::vector<std::shared_ptr<GameObject>> particles; // creation order
    float x, y;                                         // origin, screen pixels
    float lifetime = 0.0f;                              // ms
    float age = 0.0f;                                   // ms
    float angle;        // centre direction of a trail, radians; 0 for explosions
    int kind;           // 0 explosion, 1 trail
    int imageIndex;     // given to every particle
    bool active = true; // false once age reached lifetime
};
