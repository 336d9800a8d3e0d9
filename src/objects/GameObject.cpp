#include "objects/GameObject.h"

#include "platform/kit/Kit.h"

namespace {
// Bullets, minis and oranges may overlap one of their own kind: a bit per type, 0x4A.
constexpr unsigned kOverlapOwnTypeMask = (1u << kBulletType) | (1u << kPurpleMiniType) | (1u << kOrangeType);
} // namespace

bool GameObject::overlapsOwnType(int type) {
    // Guarded so that an unknown type code never shifts past the mask's width.
    return type >= 0 && type < 32 && ((kOverlapOwnTypeMask >> type) & 1u) != 0;
}

GameObject::GameObject(int width, int height, float x, float y, float dirX, float dirY, float speed,
                       float angle, int type)
    : lastFrameTime(kit().clock()), width(width), height(height), type(type),
      team(type <= kBulletType ? kPlayerTeam : kEnemyTeam), dirX(dirX), dirY(dirY), angle(angle),
      speed(speed), x(x), y(y) {}

int GameObject::getWidth() {
    return width;
}

int GameObject::getHeight() {
    return height;
}

bool GameObject::isSpawning() {
    return false;
}

bool GameObject::setWidth(int newWidth) {
    width = newWidth;
    return true;
}

bool GameObject::setHeight(int newHeight) {
    height = newHeight;
    return true;
}

bool GameObject::setAlive(bool newAlive) {
    alive = newAlive;
    return true;
}

// The slow frame animation: one step every 2000 ms of clock, whatever dt says.
void GameObject::update(const float&) {
    if (std::uint64_t(kit().clock()) > lastFrameTime + 2000) {
        frame = frame < frameCount - 1 ? frame + 1 : 0;
        lastFrameTime = kit().clock();
    }
}

void GameObject::updateAI(const std::shared_ptr<GameObject>&, const float&, std::shared_ptr<Draw>) {}

void GameObject::moveStraight(const float& dt) {
    prevX = x;
    x = x + speed * dirX * dt;
    prevY = y;
    y = y + speed * dirY * dt;
}

bool GameObject::collide(const std::shared_ptr<GameObject>& other) {
    GameObject& b = *other;

    // Chasers of one kind push apart instead of fighting: only this object steps back, the
    // other gets its own turn when the World calls collide from its side.
    if (type == b.type) {
        if (overlapsOwnType(type))
            return false;
        float dx = b.x - x;
        float dy = b.y - y;
        if (radiusSquared > dx * dx + dy * dy) {
            x = prevX;
            y = prevY;
        }
        return false;
    }

    // Strict on every side: boxes that only touch do not meet.
    if (!(b.x + float(b.getWidth()) > x && x + float(getWidth()) > b.x && b.y + float(b.getHeight()) > y &&
          y + float(getHeight()) > b.y))
        return false;

    if (team == b.team)
        return false;

    // An enemy still spawning in neither hurts nor is hurt by the ship; bullets hit it regardless.
    bool shipMeetsEnemy =
        (type == kPlayerType && b.team == kEnemyTeam) || (team == kEnemyTeam && b.type == kPlayerType);
    if (shipMeetsEnemy && (isSpawning() || b.isSpawning()))
        return false;

    // The other first: a protected player refuses its own death but still destroys the enemy.
    b.setAlive(false);
    setAlive(false);
    return true;
}
