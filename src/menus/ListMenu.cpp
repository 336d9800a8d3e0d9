/*
 * Holds the item list and selection that menus build on, passing movement and standard drawing to
 * shared helpers.
 */
#include "menus/ListMenu.h"

#include <utility>

ListMenu::ListMenu(std::shared_ptr<SoundManager>& soundManager, std::vector<std::string> items)
    : MenuState(soundManager), items(std::move(items)) {}

void ListMenu::moveSelection(int step) {
    moveMenuSelection(selected, step, int(items.size()), *getSoundManager());
}

void ListMenu::renderStandardMenu(Draw& draw, int dx, int dy) {
    // On false nothing is drawn, so the list never appears without its art.
    if (!prepareMenu(assets, draw, dx, dy, posX, posY, standardMenuArt()))
        return;
    renderStandardList(draw, assets, items, selected, posX, posY);
}
