// ListMenu: what every menu screen holds alike (its items, its art, its anchor on screen and the
// highlighted item) and the highlight's step, which wraps and clicks the same on every screen. The
// six menus derive from it; each still draws itself and carries out its own items.
#pragma once

#include "menus/MenuDrawing.h"
#include "menus/MenuState.h"

#include <string>
#include <vector>

class ListMenu : public MenuState {
  public:
    void moveSelection(int step) override;

    std::vector<std::string> items; // display order; leading spaces centre a text in its box
    MenuAssets assets;              // loaded by the first render
    int posX = 0, posY = 0;         // screen pixels: the menu's anchor, set by the first render
    int selected = 0;               // highlighted item

  protected:
    ListMenu(std::shared_ptr<SoundManager>& soundManager, std::vector<std::string> items);
    ~ListMenu() = default;

    // The whole render of a standard list menu (main, options, pause): on the first call the
    // anchor is the screen's centre moved by (dx, dy) and the standard art loads.
    void renderStandardMenu(Draw& draw, int dx, int dy);
};
