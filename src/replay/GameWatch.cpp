#include "replay/GameWatch.h"

#include "menus/GameOverMenu.h"
#include "modes/DeadlineGame.h"
#include "modes/EvolvedGame.h"
#include "modes/WavesGame.h"
#include "shell/World.h"

GameWatch::GameWatch(GameListener& l) : listener(l) {}

std::optional<Mode> GameWatch::modeOf(const GameState* g) {
    if (dynamic_cast<const EvolvedGame*>(g))
        return Mode::Evolved;
    if (dynamic_cast<const DeadlineGame*>(g))
        return Mode::Deadline;
    if (dynamic_cast<const WavesGame*>(g))
        return Mode::Waves;
    return std::nullopt;
}

void GameWatch::afterFrame(const World& world) {
    const bool ranGame = !wasInMenu; // World::frame chose its branch from inMenu as it was
    wasInMenu = world.inMenu;
    GameState* current = world.currentGame.get();
    // startMode always builds a new mode while the old one is still held, so a new address is a
    // new game.
    if (current && current != game) {
        if (playing)
            listener.gameEnded(false);
        game = current;
        const std::optional<Mode> mode = modeOf(current);
        playing = mode.has_value();
        pauseMenu = nullptr;
        scoreBefore = std::uint32_t(current->getScore());
        if (playing)
            listener.gameStarted(*mode);
        return;
    }
    if (!playing)
        return;
    if (ranGame) {
        const std::uint32_t score = std::uint32_t(world.currentGame->getScore());
        if (world.inMenu && dynamic_cast<const GameOverMenu*>(world.currentMenu.get())) {
            // The game stored its score when the player's death ended it, and only that frame's
            // cull, which comes after, scores: the table holds the score as the frame began.
            listener.gameFrameRan(scoreBefore, true);
            playing = false;
            listener.gameEnded(true);
            return;
        }
        listener.gameFrameRan(score, world.inMenu);
        scoreBefore = score;
        if (world.inMenu)
            pauseMenu = world.currentMenu.get();
        return;
    }
    // A menu frame while the game is paused: leaving the pause menu for another one leaves the game.
    if (world.inMenu && world.currentMenu.get() != pauseMenu) {
        playing = false;
        listener.gameEnded(false);
    }
}

void GameWatch::finish() {
    if (!playing)
        return;
    playing = false;
    listener.gameEnded(false);
}
