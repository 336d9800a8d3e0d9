// GameOverMenu: made by the World when a game ends; stops the mode's music and shows the mode's
// best lines beside two items, back to the mode selection or to the main menu. The only menu that
// keeps the lines it is given.
#pragma once

#include "menus/ListMenu.h"

class GameOverMenu : public ListMenu {
  public:
    explicit GameOverMenu(std::shared_ptr<SoundManager>& soundManager);

    void render(std::shared_ptr<Draw>& draw) override;
    void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World> world) override;
    void setHighscores(std::vector<std::string> lines) override;

    std::vector<std::string> highscores; // shown as they are; empty until setHighscores
};
