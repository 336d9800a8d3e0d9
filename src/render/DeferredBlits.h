// DeferredBlits: the menus' pictures of frames nobody sees, kept instead of written until a later
// write could show what they leave. Owned by Draw. It keeps the images it holds alive, so a menu
// replaced meanwhile cannot take them away; its one rule: an opaque picture that covers the whole
// screen drops everything kept before it, since every byte of those is written over.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class Asset;

class DeferredBlits {
  public:
    struct Blit {
        std::shared_ptr<const Asset> image;
        float x, y;  // where Draw was asked to put it
        bool opaque; // blitOpaque (every byte, alpha included) rather than blitAlpha
    };

    // coversScreen: an opaque blit whose copy fills the whole screen.
    void add(Blit blit, bool coversScreen);
    bool empty() const { return kept.empty(); }
    // The kept blits in call order, leaving none.
    std::vector<Blit> take();
    // Blits dropped unwritten since the program started: how often the deferral paid off.
    static std::size_t droppedCount() { return dropped; }

  private:
    std::vector<Blit> kept;
    static std::size_t dropped;
};
