/*
 * Shares ownership of the sound manager and ignores high scores by default.
 */
#include "menus/MenuState.h"

MenuState::MenuState(std::shared_ptr<SoundManager>& soundManager) : soundManager(soundManager) {}

void MenuState::setHighscores(std::vector<std::string>) {}
