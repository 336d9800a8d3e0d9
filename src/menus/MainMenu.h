// MainMenu: the first screen. Starts the menu music (unless a track is already live) and leads to
// the mode selection, the options, how to play, or out of the program. PauseMenu draws the same way.
#pragma once

#include "menus/ListMenu.h"

class MainMenu : public ListMenu {
  public:
    explicit MainMenu(std::shared_ptr<SoundManager>& soundManager);

    void render(std::shared_ptr<Draw>& draw) override;
    void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World> world) override;
};
