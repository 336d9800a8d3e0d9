// SelectMenu: the mode selection, four tiles in two columns walked in a line. The first three
// start Evolved, Deadline and Waves through the World; the menu then stays current, unseen, until
// play is paused or ends.
#pragma once

#include "menus/MenuDrawing.h"
#include "menus/MenuState.h"

class SelectMenu : public MenuState {
public:
    explicit SelectMenu(std::shared_ptr<SoundManager>& soundManager);

    void render(std::shared_ptr<Draw>& draw) override;
    void moveSelection(int step) override;
    void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World> world) override;

    std::vector<std::string> items; // index = mode number for the first three
    MenuAssets assets;              // loaded by the first render; see the art list in SelectMenu.cpp
    int posX = 0, posY = 0;         // screen pixels: top-left of the first tile's text
    int selected = 0;
};
