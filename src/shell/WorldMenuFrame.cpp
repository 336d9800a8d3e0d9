// The menu branch of World::frame: navigation, then selection, each at most once per 200 ms, then
// the menu that is current by then draws itself. Nothing of the game moves.
#include "shell/World.h"

#include "input/ControlInput.h"
#include "menus/MenuState.h"
#include "platform/kit/Kit.h"
#include "platform/kit/VirtualKeys.h"

#include <cstring>

namespace {
constexpr std::uint32_t kMenuLockout = 200; // ms between two menu actions
} // namespace

void World::menuFrame() {
    controlInput->update(); // may ask about the controller
    // The menus read the pad whether or not the controller is still wanted.
    ControllerState pad = controlInput->pad;
    std::uint8_t keys[kKeyCount];
    std::memcpy(keys, controlInput->keys, sizeof keys);

    navigateMenu(pad, keys);
    selectMenuItem(pad, keys);
    // Even when the selection just started play: that frame still shows the menu.
    currentMenu->render(draw);
}

void World::navigateMenu(const ControllerState& pad, const std::uint8_t* keys) {
    const bool up = pad.dpadUp || keys[kKeyW];
    const bool down = pad.dpadDown || keys[kKeyS];
    if (!up && !down)
        return;
    const int step = (up ? -1 : 0) + (down ? 1 : 0);
    if (kit().clock() > inputLockout) {
        currentMenu->moveSelection(step);
        inputLockout = kit().clock() + kMenuLockout; // also keeps selection out of this frame
    }
}

void World::selectMenuItem(const ControllerState& pad, const std::uint8_t* keys) {
    if (!(pad.a || keys[kKeySpace]) || !(kit().clock() > inputLockout))
        return;
    // The menu may replace itself; this reference keeps it alive until select has returned.
    std::shared_ptr<MenuState> menu = currentMenu;
    menu->select(inMenu, currentMenu, shared_from_this());
    // The first game frame after a selection measures its step from here, not from before the menu.
    frameTime = kit().clock();
    inputLockout = kit().clock() + kMenuLockout;
}
