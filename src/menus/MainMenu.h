// MainMenu: the first screen. Starts the menu music (unless a track is already live) and leads to
// the mode selection, the options, how to play, or out of the program. PauseMenu draws the same way.
#pragma once

#include "menus/MenuDrawing.h"
#include "menus/MenuState.h"

class MainMenu : public MenuState {
public:
    explicit MainMenu(std::shared_ptr<SoundManager>& soundManager);

    void render(std::shared_ptr<Draw>& draw) override;
    void moveSelection(int step) override;
    void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World> world) override;

    std::vector<std::string> items; // display order; the leading spaces centre them in their boxes
    MenuAssets assets;              // the standard art, loaded by the first render
    int posX = 0, posY = 0;         // screen pixels: top-left of the first item's text
    int selected = 0;               // highlighted item
};
