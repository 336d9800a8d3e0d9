/*
 * Draws the controls picture with a single item under it, and replaces itself with a new MainMenu
 * when that item is chosen. Drawing starts only once prepareMenu succeeds; until then a frame
 * shows nothing from here.
 */
#include "menus/HowMenu.h"

#include "menus/MainMenu.h"
#include "platform/kit/Kit.h"

namespace {

// The plain box and the up/down hint load (a missing one ends the game like any other) but are
// never drawn.
const std::vector<MenuPicture>& howArt() {
    // Built on the first call and kept, so the returned reference stays valid between frames.
    static const std::vector<MenuPicture> pictures = {
        {menuBackground, "images/select_menu_bg.png"},
        {menuActiveBox, "images/main_menu_active.png"},
        {menuPlainBox, "images/main_menu_nonactive.png"},
        {menuNavUpDown, "images/nav_updown.png"},
        {menuControllerA, "images/controller/facebutton_a.png"},
        {menuHelpControls, "images/menu_help_control.png"},
    };
    return pictures;
}

} // namespace

HowMenu::HowMenu(std::shared_ptr<SoundManager>& soundManager) : ListMenu(soundManager, {"     Back"}) {}

void HowMenu::render(std::shared_ptr<Draw>& draw) {
    if (!prepareMenu(assets, *draw, -120, 150, posX, posY, howArt()))
        return;
    drawMenuBackground(*draw, assets, menuBackground);
    // Everything is placed from posX and posY: the picture's y is posY - 380 and the item's posY +
    // 140, 520 apart.
    drawMenuPicture(*draw, assets, menuHelpControls, posX - 400, posY - 380);
    setMenuItemFont();
    // Passed as selected outright, since there is no other item to move to.
    drawMenuItem(*draw, assets, items[0], true, posX + 20, posY + 140);
    setMenuFooterFont();
    kit().drawText(posX + 540, posY + 155, menuTextColour, "Select");
    drawMenuPicture(*draw, assets, menuControllerA, posX + 500, posY + 145);
    setMenuEndFont();
}

void HowMenu::select(bool&, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World>) {
    std::shared_ptr<SoundManager> soundManager = getSoundManager();
    currentMenu = std::make_shared<MainMenu>(soundManager); // may destroy this menu: last
}
