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

// Picture indexes every list menu shares (SelectMenu and HowMenu add theirs after these).
constexpr int menuBackground = 0;
constexpr int menuActiveBox = 1;
constexpr int menuPlainBox = 2;
constexpr int menuNavUpDown = 3;

// Main, pause, options and game over: background, the two boxes, the up/down hint, the A button.
const std::vector<MenuPicture>& standardMenuArt();
constexpr int standardControllerA = 4;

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

// Opaque, full screen, at (0, 0).
void drawMenuBackground(Draw& draw, const MenuAssets& assets, int index);
// Alpha-blended, top-left at (x, y).
void drawMenuPicture(Draw& draw, const MenuAssets& assets, int index, int x, int y);
// One item: its text at (x, y) and its box centred on (x + 80, y + 18), the highlighted colour
// and box when highlighted.
void drawMenuItem(Draw& draw, const MenuAssets& assets, const std::string& text, bool highlighted, int x, int y);
// Items in a column 80 px apart from (posX, posY), in the font already set.
void drawMenuColumn(Draw& draw, const MenuAssets& assets, const std::vector<std::string>& items, int selected,
                    int posX, int posY);
// "Navigate" and "Select" with their icons below the column (sets the footer font).
void drawStandardFooter(Draw& draw, const MenuAssets& assets, int posX, int posY);
// The whole standard list menu: background, items, footer, end font.
void renderStandardList(Draw& draw, const MenuAssets& assets, const std::vector<std::string>& items, int selected,
                        int posX, int posY);
