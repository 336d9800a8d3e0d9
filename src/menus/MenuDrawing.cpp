/*
 * Loads a menu's pictures once, finds them again by name and draws the screen from them. The
 * caller owns the art list, the anchor and the selection, and passes them into each call.
 * prepareMenu has to run first, since the drawing functions skip a picture they cannot find. Text
 * is drawn in whatever font the kit holds, so a font setter comes before the items or hints it is
 * meant for.
 */
#include "menus/MenuDrawing.h"

#include "audio/SoundIndexes.h"
#include "audio/SoundManager.h"
#include "platform/kit/Kit.h"
#include "render/Asset.h"
#include "render/Draw.h"

namespace {

constexpr int kRowSpacing = 80; // px between items of a column
const char* const kFace = "Tahoma";

// The picture of that name. One whose load failed has no pixels; the kit is closing then, but a
// stray render must still not read through a null pointer.
const std::shared_ptr<Asset>* loadedPicture(const MenuAssets& assets, const char* name) {
    // The first entry of that name decides, even when it has no pixels. The result points into the
    // list itself, so it holds only until the list changes.
    for (const std::shared_ptr<Asset>& picture : assets)
        if (picture != nullptr && picture->name == name)
            return picture->pixels ? &picture : nullptr;
    return nullptr;
}

} // namespace

const std::vector<MenuPicture>& standardMenuArt() {
    static const std::vector<MenuPicture> pictures = {
        {menuBackground, "images/main_menu_bg.png"},
        {menuActiveBox, "images/main_menu_active.png"},
        {menuPlainBox, "images/main_menu_nonactive.png"},
        {menuNavUpDown, "images/nav_updown.png"},
        {menuControllerA, "images/controller/facebutton_a.png"},
    };
    return pictures;
}

bool prepareMenu(MenuAssets& assets, const Draw& draw, int dx, int dy, int& posX, int& posY,
                 const std::vector<MenuPicture>& pictures) {
    // A filled list marks the layout as done, so a later change of screen size does not move the
    // anchor.
    if (!assets.empty())
        return true;
    posX = draw.width / 2 + dx;
    posY = draw.height / 2 + dy;
    for (const MenuPicture& picture : pictures) {
        auto asset = std::make_shared<Asset>();
        // Added before loading, so its index is size - 1 (0 for the first picture). A failed
        // picture stays in the list too, so the next call returns true instead of trying again.
        assets.push_back(asset);
        if (!asset->load(picture.file, picture.name, int(assets.size()) - 1)) {
            kit().close();
            return false;
        }
    }
    return true;
}

void moveMenuSelection(int& selected, int step, int itemCount, SoundManager& soundManager) {
    selected += step;
    // Not a modulo: any overshoot lands on the opposite end. With four items, 3 + 1 = 4 becomes 0,
    // and 0 - 1 = -1 becomes 3.
    if (selected < 0)
        selected = itemCount - 1;
    else if (selected > itemCount - 1)
        selected = 0;
    soundManager.play(kNavigationClick);
}

void setMenuItemFont() {
    kit().setFont(kFace, 30, 1000);
}
void setMenuFooterFont() {
    kit().setFont(kFace, 20, 800);
}
void setMenuEndFont() {
    kit().setFont(kFace, 14, 800);
}

// The image itself rather than its pixels: Draw may keep it past this menu's life (DeferredBlits).
void drawMenuBackground(Draw& draw, const MenuAssets& assets, const char* name) {
    if (const std::shared_ptr<Asset>* picture = loadedPicture(assets, name))
        draw.blitOpaque(0.0f, 0.0f, *picture);
}

void drawMenuPicture(Draw& draw, const MenuAssets& assets, const char* name, int x, int y) {
    if (const std::shared_ptr<Asset>* picture = loadedPicture(assets, name))
        draw.blitAlpha(float(x), float(y), *picture);
}

void drawMenuItem(Draw& draw, const MenuAssets& assets, const std::string& text, bool highlighted, int x,
                  int y) {
    kit().drawText(x, y, highlighted ? menuHighlightColour : menuTextColour, text);
    // With an anchor 80 px left of the screen's centre, x + 80 is the centre itself: at width
    // 1920, x is 880 and a box 300 wide starts at 810.
    if (const std::shared_ptr<Asset>* picture =
            loadedPicture(assets, highlighted ? menuActiveBox : menuPlainBox))
        draw.blitAlpha(float(x - (*picture)->width / 2 + 80), float(y - (*picture)->height / 2 + 18),
                       *picture);
}

void drawMenuColumn(Draw& draw, const MenuAssets& assets, const std::vector<std::string>& items, int selected,
                    int posX, int posY) {
    for (int i = 0; i < int(items.size()); ++i)
        drawMenuItem(draw, assets, items[std::size_t(i)], i == selected, posX, posY + kRowSpacing * i);
}

void drawStandardFooter(Draw& draw, const MenuAssets& assets, int posX, int posY) {
    setMenuFooterFont();
    // These offsets are fixed, whatever the item count. Four rows end with one at posY + 240; a
    // fifth, at posY + 320, would run into the hints.
    kit().drawText(posX - 20, posY + 345, menuTextColour, "Navigate");
    drawMenuPicture(draw, assets, menuNavUpDown, posX - 80, posY + 340);
    kit().drawText(posX + 140, posY + 345, menuTextColour, "Select");
    drawMenuPicture(draw, assets, menuControllerA, posX + 100, posY + 340);
}

void renderStandardList(Draw& draw, const MenuAssets& assets, const std::vector<std::string>& items,
                        int selected, int posX, int posY) {
    // First, because it is opaque and fills the screen.
    drawMenuBackground(draw, assets, menuBackground);
    setMenuItemFont();
    drawMenuColumn(draw, assets, items, selected, posX, posY);
    drawStandardFooter(draw, assets, posX, posY);
    setMenuEndFont();
}
