#include "shell/World.h"

#include "audio/SoundIndexes.h"
#include "audio/SoundManager.h"
#include "input/ControlInput.h"
#include "menus/MainMenu.h"
#include "modes/DeadlineGame.h"
#include "modes/EvolvedGame.h"
#include "modes/WavesGame.h"
#include "objects/Player.h"
#include "render/Asset.h"
#include "render/Draw.h"

World::World()
    : currentMenu(),
      // Empty: no mode until the selection menu starts one. (A shared pointer built from a null
      // GameState pointer would need GameState's protected destructor; it is empty all the same.)
      currentGame(), draw(std::make_shared<Draw>(currentGame)), objects(),
      controlInput(std::make_shared<ControlInput>()), emitters(),
      soundManager(std::make_shared<SoundManager>()), player() {
    currentMenu = std::make_shared<MainMenu>(soundManager); // starts the menu music
    frameTime = 0;
    inputLockout = 0;
    previousFrameTime = 0;
    delta = 0.0f;
    inMenu = true;
}

void World::frame() {
    // A frame that switches inMenu finishes in the branch it began in.
    if (inMenu)
        menuFrame();
    else
        gameFrame();
}

void World::startMode(Mode mode) {
    if (!objects.empty())
        objects.clear();
    // Emitters of a finished game run on into the next; only objects go.
    switch (mode) {
    case Mode::Evolved:
        soundManager->play(kEvolvedMusic);
        currentGame = std::make_shared<EvolvedGame>();
        break;
    case Mode::Deadline:
        soundManager->play(kDeadlineMusic);
        currentGame = std::make_shared<DeadlineGame>();
        break;
    case Mode::Waves:
        soundManager->play(kWavesMusic);
        currentGame = std::make_shared<WavesGame>();
        break;
    default:
        break;
    }
    draw->setGame(currentGame);
}

bool World::startPlay() {
    if (!currentGame || !currentGame->loadAssets())
        return false;
    auto ship = std::make_shared<Player>(float(draw->width * 0.5), float(draw->height * 0.5));
    objects.push_front(ship);
    player = ship;
    player->imageIndex = currentGame->findAsset("vyx");
    player->frameCount = currentGame->getAsset(player->imageIndex)->frameCount;
    player->deathImageIndex = currentGame->findAsset("particle_vyxdeath");
    draw->centreOn(player);
    return true;
}
