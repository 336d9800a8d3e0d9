// The program: the real kit on SDL2, then the game.
#include "platform/SdlKit.h"
#include "shell/Entry.h"

int main() {
    SdlKit sdl;
    installKit(&sdl);
    runGame();
    installKit(nullptr);
    return 0;
}
