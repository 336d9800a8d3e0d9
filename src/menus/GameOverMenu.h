// GameOverMenu: made by the World when a game ends; stops the mode's music and shows the mode's
// best lines beside two items, back to the mode selection or to the main menu. The only menu that
// keeps the lines it is given.
#pragma once

#include "menus/MenuDrawing.h"
#include "menus/MenuState.h"

class GameOverMenu : public MenuState {
public:
    explicit GameOverMenu(std::shared_ptr<SoundManager>& soundManager);

    void render(std::shared_ptr<Draw>& draw) override;
    void moveSelection(int step) override;
    void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World> world) override;
    void setHighscores(std::vector<std::string> lines) override;

    std::vector<std::string> items;
    std::vector<std::string> highscores; // shown as they are; empty until setHighscores
    MenuAssets assets;                   // the standard art, loaded by the first render
    int posX = 0, posY = 0;              // the main menu's anchor
    int selected = 0;
};
