#include "menus/GameOverMenu.h"

#include "audio/SoundIndexes.h"
#include "audio/SoundManager.h"
#include "menus/MainMenu.h"
#include "menus/SelectMenu.h"
#include "platform/kit/Kit.h"
#include "render/Draw.h"

namespace {
constexpr int kTableFromRight = 300; // px: the table's left edge from the screen's right edge
constexpr int kLineSpacing = 20;     // px; the 24 px font overlaps a little, as intended
} // namespace

GameOverMenu::GameOverMenu(std::shared_ptr<SoundManager>& soundManager)
    : ListMenu(soundManager, {" Play Again", " Main Menu"}) {
    soundManager->stopMusic();
}

void GameOverMenu::setHighscores(std::vector<std::string> lines) {
    highscores = std::move(lines);
}

void GameOverMenu::render(std::shared_ptr<Draw>& draw) {
    if (!prepareMenu(assets, *draw, -80, -50, posX, posY, standardMenuArt()))
        return;
    drawMenuBackground(*draw, assets, menuBackground);
    setMenuItemFont();
    drawMenuColumn(*draw, assets, items, selected, posX, posY);
    const int tableX = draw->width - kTableFromRight;
    kit().drawText(tableX, posY - 40, menuHighlightColour, "Highscores"); // still the item font
    kit().setFont("Tahoma", 24, 800);
    for (int i = 0; i < int(highscores.size()); ++i)
        kit().drawText(tableX, posY + kLineSpacing * i, menuHighlightColour, highscores[std::size_t(i)]);
    drawStandardFooter(*draw, assets, posX, posY);
    setMenuEndFont();
}

void GameOverMenu::select(bool&, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World>) {
    std::shared_ptr<SoundManager> soundManager = getSoundManager();
    if (selected == 0) {
        soundManager->play(kMenuMusic); // the constructor stopped the mode's track, so this starts
        currentMenu = std::make_shared<SelectMenu>(soundManager); // may destroy this menu: last
    } else {
        soundManager->stopMusic();
        currentMenu = std::make_shared<MainMenu>(soundManager); // its constructor starts the menu music
    }
}
