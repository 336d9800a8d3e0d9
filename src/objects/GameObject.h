// GameObject: the base of everything that moves in play (ship, bullets, enemies, particles): a
// box in screen pixels with motion, a frame animation, a type, a team and an alive flag.
// collide() is the game's whole collision rule. Held by shared pointers of the concrete type.
#pragma once

#include <cstdint>
#include <memory>

class Draw;

// Type codes (GameObject::type): what an object is, for the collision rule, the score and the
// cull. Code 4 is not used.
constexpr int kPlayerType = 0;
constexpr int kBulletType = 1;
constexpr int kPurpleType = 2;
constexpr int kParticleType = kPurpleType; // particles share it; nothing reads it, they never collide
constexpr int kPurpleMiniType = 3;
constexpr int kBlueType = 5;
constexpr int kOrangeType = 6;

// Teams (GameObject::team): objects of one team never hurt each other.
constexpr int kPlayerTeam = 0; // the ship and its bullets
constexpr int kEnemyTeam = 2;  // every other type

class GameObject {
  public:
    GameObject(int width, int height, float x, float y, float dirX, float dirY, float speed, float angle,
               int type);
    // Particles are plain GameObjects deleted through this type; the kinds through their own.
    virtual ~GameObject() = default;

    virtual int getWidth();
    virtual int getHeight();
    virtual bool isSpawning();
    virtual bool setWidth(int width);
    virtual bool setHeight(int height);
    virtual bool setAlive(bool alive);
    virtual void update(const float& dt); // dt in units of 10 ms
    virtual void updateAI(const std::shared_ptr<GameObject>& target, const float& dt,
                          std::shared_ptr<Draw> arena);

    // True when the two destroyed each other; may move this object back to prevX, prevY.
    bool collide(const std::shared_ptr<GameObject>& other);
    void moveStraight(const float& dt); // prevX = x, x += speed * dirX * dt; same for y
    // True for the types collide lets overlap one of their own kind (no stepping apart); the
    // object pass reads it too, to skip the pairs collide would leave alone.
    static bool overlapsOwnType(int type);

    std::uint64_t lastFrameTime; // kit clock (ms) when the animation frame last advanced
    int width, height;           // box, pixels
    int frame = 0;
    int type;                // one of the type codes above
    int team;                // kPlayerTeam for the player and bullets, else kEnemyTeam
    int frameCount = 0;      // 0: not animated
    int imageIndex = 0;      // in the running mode's asset list
    int deathImageIndex = 0; // image of its explosion particles
    float dirX, dirY;        // direction
    float angle;             // drawing rotation, radians
    float radius = 20.0f;    // separation distance of two objects of one type
    float radiusSquared = 400.0f;
    float speed;                      // pixels per 10 ms
    float x, y;                       // top-left, screen pixels
    float prevX = 0.0f, prevY = 0.0f; // before the latest move
    bool alive = true;
};
