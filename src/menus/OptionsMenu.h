// OptionsMenu: one option with nothing behind it ("Awful Graphics") and the way back to the main
// menu. Leaves the music alone.
#pragma once

#include "menus/MenuDrawing.h"
#include "menus/MenuState.h"

class OptionsMenu : public MenuState {
public:
    explicit OptionsMenu(std::shared_ptr<SoundManager>& soundManager);

    void render(std::shared_ptr<Draw>& draw) override;
    void moveSelection(int step) override;
    void select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World> world) override;

    std::vector<std::string> items;
    MenuAssets assets;      // the standard art, loaded by the first render
    int posX = 0, posY = 0; // 40 px further left than the main menu
    int selected = 0;
};
