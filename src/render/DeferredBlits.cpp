/*
 * Queues blits in call order until taken, counting those a screen-covering one discards.
 */
#include "render/DeferredBlits.h"

#include "render/Asset.h"

std::size_t DeferredBlits::dropped = 0;

void DeferredBlits::add(Blit blit, bool coversScreen) {
    if (coversScreen) {
        dropped += kept.size();
        kept.clear();
    }
    kept.push_back(std::move(blit));
}

std::vector<DeferredBlits::Blit> DeferredBlits::take() {
    std::vector<Blit> out;
    // Leaves kept empty before Draw replays the list, so its nested writeDeferred calls return at
    // once.
    out.swap(kept);
    return out;
}
