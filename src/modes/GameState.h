// GameState: the interface through which World runs a game mode (its images, score, death rule,
// HUD and spawner). Each mode is owned by a shared pointer made for its concrete type, so the
// base needs no virtual destructor.
#pragma once

#include <list>
#include <memory>
#include <string>

class Asset;
class Draw;
class GameObject;
class Player;
class SoundManager;

using ObjectList = std::list<std::shared_ptr<GameObject>>;

class GameState {
  public:
    virtual bool loadAssets() = 0;
    virtual void update(ObjectList& objects, std::shared_ptr<Draw>& draw, std::shared_ptr<Player>& player,
                        std::shared_ptr<SoundManager>& soundManager) = 0;
    virtual std::shared_ptr<Asset> getAsset(int index) = 0; // throws std::out_of_range past the end
    virtual int findAsset(std::string name) = 0;            // 0 when no asset has that name
    virtual int getScore() = 0;
    virtual std::string getScoreFile() = 0;
    virtual bool playerDied(ObjectList& objects) = 0; // true: the game is over
    virtual void resetScore() = 0;
    virtual bool addScore(int type) = 0;
    virtual bool drawHud(Draw* draw) = 0;
    virtual void tick(std::shared_ptr<Player> player) = 0;

  protected:
    ~GameState() = default;
};
