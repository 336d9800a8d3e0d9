// HowMenu: the picture of the controls and one item back to the main menu. Its own art set and
// placement, with only the "Select" hint at the foot. Leaves the music alone.
#pragma once

#include "menus/ListMenu.h"

class HowMenu : public ListMenu {
  public:
    explicit HowMenu(std::shared_ptr<SoundManager>& soundManager);

    void render(std::shared_ptr<Draw>& draw) override;
    void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World> world) override;
};
