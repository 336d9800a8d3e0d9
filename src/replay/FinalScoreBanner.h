// FinalScoreBanner: what a watched replay says over its held last frame. The game stores a
// game's score before the last frame's explosions are scored, so the HUD of that frame can show
// more than the game kept; the banner names the score the game kept, which is what verifying
// the replay computes. Free functions: the desktop's watcher draws it through the kit, and the
// browser's watch page draws the same words.
#pragma once

#include <cstdint>
#include <string>

class Kit;

namespace finalscore {

// "Final score 4,100": digits grouped by threes with commas.
std::string text(std::uint32_t score);
// Drawn as kit texts over the buffer (never into it), about centred, shadowed so it reads over
// any picture; call it each time the held frame is presented.
void draw(Kit& window, std::uint32_t score);

} // namespace finalscore
