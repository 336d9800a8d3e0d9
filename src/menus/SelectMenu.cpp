#include "menus/SelectMenu.h"

#include "audio/SoundManager.h"
#include "mode/Mode.h"
#include "platform/kit/Kit.h"
#include "shell/World.h"

namespace {

// The left/right hint loads (a missing one ends the game like any other) but is never drawn.
const std::vector<MenuPicture>& selectArt() {
    static const std::vector<MenuPicture> pictures = {
        {menuBackground, "images/select_menu_bg.png"},
        {menuActiveBox, "images/select_menu_active.png"},
        {menuPlainBox, "images/select_menu_nonactive.png"},
        {menuNavUpDown, "images/nav_updown.png"},
        {menuNavLeftRight, "images/nav_leftright.png"},
        {menuControllerA, "images/controller/facebutton_a.png"},
    };
    return pictures;
}
constexpr int kColumnSpacing = 500; // px between the two columns
constexpr int kRowSpacing = 220;    // px between the two rows

} // namespace

SelectMenu::SelectMenu(std::shared_ptr<SoundManager>& soundManager)
    : ListMenu(soundManager, {"     Evolved", "   Deadline", "      Waves", "Not Available"}) {}

void SelectMenu::render(std::shared_ptr<Draw>& draw) {
    if (!prepareMenu(assets, *draw, -325, -75, posX, posY, selectArt()))
        return;
    drawMenuBackground(*draw, assets, menuBackground);
    setMenuItemFont();
    int column = 0;
    for (int i = 0; i < int(items.size()); ++i) {
        drawMenuItem(*draw, assets, items[std::size_t(i)], i == selected, posX + column,
                     posY + (i / 2) * kRowSpacing);
        column = column == 0 ? kColumnSpacing : 0;
    }
    setMenuFooterFont();
    kit().drawText(posX + 240, posY + 375, menuTextColour, "Navigate");
    drawMenuPicture(*draw, assets, menuNavUpDown, posX + 180, posY + 370);
    kit().drawText(posX + 380, posY + 375, menuTextColour, "Select");
    drawMenuPicture(*draw, assets, menuControllerA, posX + 340, posY + 370);
    setMenuEndFont();
}

void SelectMenu::select(bool& inMenu, std::shared_ptr<MenuState>&, std::shared_ptr<World> world) {
    // The items run in the modes' order; the last, "Not Available", is none.
    const std::optional<Mode> mode = modeFromNumber(selected);
    if (!mode)
        return;
    // The menu music ends first, so startMode's music check finds no live track.
    getSoundManager()->stopMusic();
    world->startMode(*mode);
    if (world->startPlay())
        inMenu = false; // this menu stays current, unseen, while the mode plays
    else
        kit().close(); // a mode picture failed; its box has been shown
}
