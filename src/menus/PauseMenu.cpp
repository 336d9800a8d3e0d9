#include "menus/PauseMenu.h"

#include "audio/SoundIndexes.h"
#include "audio/SoundManager.h"
#include "menus/SelectMenu.h"

PauseMenu::PauseMenu(std::shared_ptr<SoundManager>& soundManager)
    : ListMenu(soundManager, {" Continue", "Exit Game"}) {
    soundManager->pauseMusic(true);
}

void PauseMenu::render(std::shared_ptr<Draw>& draw) {
    renderStandardMenu(*draw, -80, -50);
}

void PauseMenu::select(bool& inMenu, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World>) {
    std::shared_ptr<SoundManager> soundManager = getSoundManager();
    if (selected == 0) {
        inMenu = false;
        soundManager->pauseMusic(false);
        return;
    }
    // The mode's track is stopped, not paused, so the menu music can start from its beginning.
    soundManager->stopMusic();
    soundManager->play(kMenuMusic);
    currentMenu = std::make_shared<SelectMenu>(soundManager); // may destroy this menu: last
}
