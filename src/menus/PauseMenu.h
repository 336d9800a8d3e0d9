// PauseMenu: made by the World when play is paused; pauses the music where it is. Continue resumes
// play (the menu stays current, unseen); the other item leaves the game for the mode selection.
// Draws exactly as MainMenu does.
#pragma once

#include "menus/ListMenu.h"

class PauseMenu : public ListMenu {
  public:
    explicit PauseMenu(std::shared_ptr<SoundManager>& soundManager);

    void render(std::shared_ptr<Draw>& draw) override;
    void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World> world) override;
};
