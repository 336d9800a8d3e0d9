// HowMenu: the picture of the controls and one item back to the main menu. Its own art set and
// placement, with only the "Select" hint at the foot. Leaves the music alone.
#pragma once

#include "menus/MenuDrawing.h"
#include "menus/MenuState.h"

class HowMenu : public MenuState {
public:
    explicit HowMenu(std::shared_ptr<SoundManager>& soundManager);

    void render(std::shared_ptr<Draw>& draw) override;
    void moveSelection(int step) override;
    void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World> world) override;

    std::vector<std::string> items;
    MenuAssets assets;      // loaded by the first render; see the art list in HowMenu.cpp
    int posX = 0, posY = 0; // screen pixels; the item stands at (posX + 20, posY + 140)
    int selected = 0;       // always 0: there is one item
};
