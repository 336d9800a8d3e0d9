// SelectMenu: the mode selection, four tiles in two columns walked in a line. The first three
// start Evolved, Deadline and Waves through the World; the menu then stays current, unseen, until
// play is paused or ends.
#pragma once

#include "menus/ListMenu.h"

class SelectMenu : public ListMenu {
  public:
    explicit SelectMenu(std::shared_ptr<SoundManager>& soundManager);

    void render(std::shared_ptr<Draw>& draw) override;
    void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World> world) override;
};
