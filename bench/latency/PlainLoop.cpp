// PlainLoop: the yardstick for InputLatency, the simplest SDL program that shows a key at 60 Hz:
// each frame it reads the events, fills its window with a colour that each key press changes,
// shows it through the window surface, and sleeps to the next sixtieth of a second on a fixed
// grid. Whatever latency it has, the platform's and the display server's, any game has too.
//
//   kavoryn_plain_loop [seconds, default 60]
#include <SDL.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const Uint32 seconds = argc > 1 ? Uint32(std::atoi(argv[1])) : 60;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("Plain loop", 0, 0, 1280, 720, 0);
    if (!window)
        return 1;
    const Uint64 frequency = SDL_GetPerformanceFrequency(), period = frequency / 60;
    const Uint64 start = SDL_GetPerformanceCounter();
    Uint64 next = start;
    Uint32 colour = 0x203040;
    for (bool running = true; running && SDL_GetPerformanceCounter() - start < seconds * frequency;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT)
                running = false;
            if (event.type == SDL_KEYDOWN && !event.key.repeat)
                colour ^= 0xffffff;
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface) {
            SDL_FillRect(surface, nullptr,
                         SDL_MapRGB(surface->format, Uint8(colour >> 16), Uint8(colour >> 8), Uint8(colour)));
            SDL_UpdateWindowSurface(window);
        }
        next += period;
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < next)
            SDL_Delay(Uint32((next - now) * 1000 / frequency));
        else
            next = now;
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
