#include "shell/Entry.h"

#include "platform/kit/Kit.h"
#include "shell/World.h"

#include <memory>

void runGame(const std::function<void(const World&)>& afterFrame) {
    // Owned by a shared pointer from the start, so the menus can be handed one (shared_from_this).
    std::shared_ptr<World> world(new World());
    // The update presents what the previous frame drew; false once the window or the kit closed.
    while (kit().update()) {
        world->frame();
        if (afterFrame)
            afterFrame(*world);
    }
    kit().close();
    world.reset(); // members go in reverse order of construction
}
