// OptionsMenu: one option with nothing behind it ("Awful Graphics") and the way back to the main
// menu. Leaves the music alone.
#pragma once

#include "menus/ListMenu.h"

class OptionsMenu : public ListMenu {
  public:
    explicit OptionsMenu(std::shared_ptr<SoundManager>& soundManager);

    void render(std::shared_ptr<Draw>& draw) override;
    void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World> world) override;
};
