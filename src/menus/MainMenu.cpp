#include "menus/MainMenu.h"

#include "audio/SoundIndexes.h"
#include "audio/SoundManager.h"
#include "menus/HowMenu.h"
#include "menus/OptionsMenu.h"
#include "menus/SelectMenu.h"
#include "platform/kit/Kit.h"

MainMenu::MainMenu(std::shared_ptr<SoundManager>& soundManager)
    : ListMenu(soundManager, {"       Play", "    Options", " How to Play", "  Exit Game"}) {
    // Runs on without a break when coming back from options or how to play.
    soundManager->play(kMenuMusic);
}

void MainMenu::render(std::shared_ptr<Draw>& draw) {
    renderStandardMenu(*draw, -80, -50);
}

void MainMenu::select(bool&, std::shared_ptr<MenuState>& currentMenu, std::shared_ptr<World>) {
    std::shared_ptr<SoundManager> soundManager = getSoundManager();
    // Each assignment may destroy this menu: it is the last thing done here.
    switch (selected) {
    case 0:
        currentMenu = std::make_shared<SelectMenu>(soundManager);
        break;
    case 1:
        currentMenu = std::make_shared<OptionsMenu>(soundManager);
        break;
    case 2:
        currentMenu = std::make_shared<HowMenu>(soundManager);
        break;
    case 3:
        kit().close();
        break;
    default:
        break;
    }
}
