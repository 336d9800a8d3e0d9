// kavoryn_glowshot: the real game, played as usual (no recording), that on SIGUSR1 shows the
// next finished frame twice, without and then with the glow, saves both pictures as PNGs and
// ends. The README's pair comes from it: the same frame, texts and all.
//
//   cd data && ../build/kavoryn_glowshot OFF.png ON.png &   (then play, and kill -USR1 it)
#include "platform/kit/PassThroughKit.h"
#include "platform/sdl/SdlKit.h"
#include "shell/Entry.h"

#include <SDL_image.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t wanted = 0;

bool save(SdlKit& sdl, const std::string& path) {
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    if (!sdl.activePresenter() || !sdl.activePresenter()->readBack(pixels, w, h))
        return false;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGB888);
    const bool saved = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    std::fprintf(stderr, "glowshot: %s %s (%d x %d)\n", saved ? "saved" : "could not save", path.c_str(), w,
                 h);
    return saved;
}

// Passes everything through, keeping the frame's texts so the frame can be shown again.
class ShotKit : public PassThroughKit {
  public:
    ShotKit(SdlKit& sdl, std::string off, std::string on) : PassThroughKit(sdl), sdl(sdl), off(off), on(on) {}

    void setFont(const std::string& face, int height, int weight) override {
        texts.push_back({true, face, height, weight, 0, 0, 0, {}});
        inner.setFont(face, height, weight);
    }
    void drawText(int x, int y, std::uint32_t argb, const std::string& text) override {
        texts.push_back({false, {}, 0, 0, x, y, argb, text});
        inner.drawText(x, y, argb, text);
    }
    bool update() override {
        if (!wanted) {
            texts.clear();
            return inner.update();
        }
        sdl.setGlow(false);
        const bool going = inner.update() && save(sdl, off);
        // The buffer still holds the frame: only the texts must be given again.
        sdl.setGlow(true);
        for (const Call& c : texts)
            c.font ? inner.setFont(c.face, c.height, c.weight) : inner.drawText(c.x, c.y, c.argb, c.text);
        if (going && inner.update())
            save(sdl, on);
        return false;
    }

  private:
    struct Call {
        bool font;
        std::string face;
        int height, weight, x, y;
        std::uint32_t argb;
        std::string text;
    };
    SdlKit& sdl;
    std::string off, on;
    std::vector<Call> texts; // since the last update
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kavoryn_glowshot OFF.png ON.png\n");
        return 2;
    }
    std::signal(SIGUSR1, [](int) { wanted = 1; });
    SdlKit sdl;
    ShotKit shots(sdl, argv[1], argv[2]);
    installKit(&shots);
    runGame();
    installKit(nullptr);
    return 0;
}
