#include "menus/OptionsMenu.h"

#include "menus/MainMenu.h"

OptionsMenu::OptionsMenu(std::shared_ptr<SoundManager>& soundManager)
    : ListMenu(soundManager, {"Awful Graphics", "         Back"}) {}

void OptionsMenu::render(std::shared_ptr<Draw>& draw) {
    renderStandardMenu(*draw, -120, -50);
}

void OptionsMenu::select(bool&, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World>) {
    // "Awful Graphics" has no setting behind it: selecting it changes nothing.
    if (selected != 1)
        return;
    std::shared_ptr<SoundManager> soundManager = getSoundManager();
    currentMenu = std::make_shared<MainMenu>(soundManager); // may destroy this menu: last
}
