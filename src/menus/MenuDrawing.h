// What every list menu shares: its art list and how it loads, the highlight that wraps and clicks,
// and the drawing of background, items over their boxes and the foot hints. Free functions over
// each menu's own fields; nothing here keeps state.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Asset;
class Draw;
class SoundManager;

using MenuAssets = std::vector<std::shared_ptr<Asset>>;

struct MenuPicture {
    const char* name; // lookup name, e.g. "menu_active"
    const char* file; // under images/
};

constexpr std::uint32_t menuTextColour = 0xFF00FF00;      // items, hints
constexpr std::uint32_t menuHighlightColour = 0xFFB4FF00; // the highlighted item, the high scores

// The pictures' lookup names: each menu's art list gives its pictures these names, and the menu
// finds them by name, wherever they stand in its list.
constexpr const char* menuBackground = "menu_background";
constexpr const char* menuActiveBox = "menu_active";
constexpr const char* menuPlainBox = "menu_nonactive";
constexpr const char* menuNavUpDown = "nav_updown";
constexpr const char* menuNavLeftRight = "nav_leftright";
constexpr const char* menuControllerA = "controller_a";
constexpr const char* menuHelpControls = "help_controls";

// Main, pause, options and game over: background, the two boxes, the up/down hint, the A button.
const std::vector<MenuPicture>& standardMenuArt();

// First render only (assets empty): the anchor is the screen's centre (integer halves) moved by
// (dx, dy), then the art loads in order, stopping at the first picture that fails (its box has
// been shown). On that failure the kit is closed and the result is false: draw nothing.
// Later calls return true at once.
bool prepareMenu(MenuAssets& assets, const Draw& draw, int dx, int dy, int& posX, int& posY,
                 const std::vector<MenuPicture>& pictures);

// selected + step, wrapped to the other end; then the navigation click, even when nothing moved.
void moveMenuSelection(int& selected, int step, int itemCount, SoundManager& soundManager);

void setMenuItemFont();   // "Tahoma" 30, weight 1000
void setMenuFooterFont(); // "Tahoma" 20, weight 800
void setMenuEndFont();    // "Tahoma" 14, weight 800: every render ends with it

// The picture named name (one of the names above), opaque, full screen, at (0, 0). Nothing for a
// name the menu's art does not have, or a picture that did not load.
void drawMenuBackground(Draw& draw, const MenuAssets& assets, const char* name);
// The same alpha-blended, top-left at (x, y).
void drawMenuPicture(Draw& draw, const MenuAssets& assets, const char* name, int x, int y);
// One item: its text at (x, y) and its box centred on (x + 80, y + 18), the highlighted colour
// and box when highlighted.
void drawMenuItem(Draw& draw, const MenuAssets& assets, const std::string& text, bool highlighted, int x,
                  int y);
// Items in a column 80 px apart from (posX, posY), in the font already set.
void drawMenuColumn(Draw& draw, const MenuAssets& assets, const std::vector<std::string>& items, int selected,
                    int posX, int posY);
// "Navigate" and "Select" with their icons below the column (sets the footer font).
void drawStandardFooter(Draw& draw, const MenuAssets& assets, int posX, int posY);
// The whole standard list menu: background, items, footer, end font.
void renderStandardList(Draw& draw, const MenuAssets& assets, const std::vector<std::string>& items,
                        int selected, int posX, int posY);
