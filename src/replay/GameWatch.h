// GameWatch: looks at the World after each frame, without changing it, and tells a GameListener
// when a game starts, each frame of play and when the game ends. Owned by main next to the
// entry loop; the World never knows it is watched.
#pragma once

#include "replay/GameListener.h"

#include <cstdint>
#include <optional>

class GameState;
class MenuState;
class World;

class GameWatch {
  public:
    explicit GameWatch(GameListener& listener); // the listener outlives the watch

    // After every World::frame, in order.
    void afterFrame(const World& world);
    // The frame loop has ended; a game still going ends here.
    void finish();

    // 0 Evolved, 1 Deadline, 2 Waves; -1 for anything else.
    static std::optional<Mode> modeOf(const GameState* game);

  private:
    GameListener& listener;
    const GameState* game = nullptr;      // identity of the mode being watched, never dereferenced later
    const MenuState* pauseMenu = nullptr; // identity of the menu the game handed over to
    std::uint32_t scoreBefore = 0;        // the game's score after its previous frame
    bool playing = false;                 // a game started and has not ended
    bool wasInMenu = true;                // inMenu after the previous frame: the branch this one ran
};
