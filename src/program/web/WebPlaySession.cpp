#include "program/web/WebPlaySession.h"

#include "platform/kit/Kit.h"
#include "shell/World.h"

WebPlaySession::WebPlaySession(Kit& real) : recorder(real), keeper(recorder), watch(keeper) {
    installKit(&recorder);
    world.reset(new World()); // owned by a shared pointer from the start, as runGame does
}

WebPlaySession::~WebPlaySession() {
    if (world) {
        kit().close();
        world.reset();
    }
    watch.finish(); // a game still going when the page closes is kept too
    installKit(nullptr);
}

bool WebPlaySession::frame() {
    if (!world)
        return false;
    // The same order as runGame: the update presents what the previous frame drew.
    if (!kit().update()) {
        kit().close();
        world.reset();
        return false;
    }
    world->frame();
    watch.afterFrame(*world);
    return true;
}
