// GameListener: what the platform is told about the games played, by the shell's GameWatch,
// right after the frame in which each thing happened. Read-only news: a listener cannot change
// the game.
#pragma once

#include "mode/Mode.h"

#include <cstdint>

class GameListener {
  public:
    // The frame just run started a game of that mode.
    virtual void gameStarted(Mode mode) = 0;
    // A frame of play just ran, leaving the score at `score` (for the frame that ended the game,
    // the score it put in the score table); handedOver: it ended in a menu (the pause or
    // game-over menu), and the screen buffer still holds its picture.
    virtual void gameFrameRan(std::uint32_t score, bool handedOver) = 0;
    // The game is over: gameOver after the game-over menu appeared, else the player left it
    // (through the pause menu, by starting another or by closing the program). If the game's
    // last frame did not hand over to a menu, its picture is still in the buffer.
    virtual void gameEnded(bool gameOver) = 0;

  protected:
    ~GameListener() = default;
};
