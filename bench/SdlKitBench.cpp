// The real kit's costs: rasterising a text (at the buffer's size and at twice it, for an enlarged
// window) against finding it in the cache, and the processor time of a whole frame update
// (upload, texts, present, pacing) under SDL's dummy driver, where the kit paces itself by
// sleeping; a figure near the 16.7 ms period would mean spinning.
#include "Bench.h"

#include "platform/present/SdlFonts.h"
#include "platform/present/SdlTextCache.h"
#include "platform/sdl/SdlKit.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Processor time (all threads) per call of body, averaged over runs calls.
double cpuNsPerCall(int runs, const std::function<void()>& body) {
    const std::clock_t start = std::clock();
    for (int i = 0; i < runs; ++i)
        body();
    return double(std::clock() - start) / CLOCKS_PER_SEC * 1e9 / runs;
}

} // namespace

KAVORYN_BENCH(SdlKitTexts, 150) {
    if (TTF_Init() != 0)
        return;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    {
        SdlFonts fonts;
        SdlTextCache cache;
        TTF_Font* font = fonts.open("Tahoma", 20, false)->font;
        int serial = 0;
        report.line("SdlKit text: rasterise a new score text", medianNs(300, [&] {
                        cache.get(renderer, font, "T20", 0xFF00FF00,
                                  "Score: " + std::to_string(100000 + serial++));
                    }));
        report.line("SdlKit text: the same text from the cache",
                    medianNs(3000, [&] { cache.get(renderer, font, "T20", 0xFF00FF00, "Score: 100000"); }));
        // In a window showing the picture at 2560 x 1440: rasterised again at twice the size.
        const SdlFonts::SizedFont& sized = *fonts.open("Tahoma", 20, false);
        SdlFonts::ResizableFont* resizable = fonts.resizable(sized);
        report.line("SdlKit text: rasterise a new score text at 2x", medianNs(300, [&] {
                        cache.getScaled(renderer, sized, resizable, "T20", 0xFF00FF00,
                                        "Score: " + std::to_string(100000 + serial++), 1280, 720, 2560, 1440);
                    }));
        report.line("SdlKit text: the same 2x text from the cache", medianNs(3000, [&] {
                        cache.getScaled(renderer, sized, resizable, "T20", 0xFF00FF00, "Score: 100000", 1280,
                                        720, 2560, 1440);
                    }));
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    TTF_Quit();
}

KAVORYN_BENCH(SdlKitFrame, 151) {
    const char* previous = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = previous ? previous : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    {
        SdlKit sdl;
        int w = 1280, h = 720;
        if (sdl.openScreen(w, h)) {
            sdl.setFont("Tahoma", 20, 400);
            auto frame = [&] {
                for (int i = 0; i < 5; ++i)
                    sdl.drawText(10, 10 + 30 * i, 0xFF00FF00, "Menu item " + std::to_string(i));
                sdl.update();
            };
            for (int i = 0; i < 10; ++i)
                frame(); // fonts opened, texts cached
            report.line("SdlKit frame update, wall time (dummy, paced to 60 Hz)", medianNs(60, frame));
            report.line("SdlKit frame update, processor time (dummy, 5 texts)", cpuNsPerCall(60, frame));
        }
    }
    if (previous)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}
