#include "replay/FinalScoreBanner.h"

#include "platform/kit/Kit.h"

namespace {
constexpr int kCellHeight = 48; // px: larger than every text the game draws
constexpr int kCharWidth = 19;  // px: the face's average bold advance at that height, for centring
constexpr int kTop = 300;       // px: just above the middle of the 720-row picture
constexpr int kScreenWidth = 1280;
} // namespace

namespace finalscore {

std::string text(std::uint32_t score) {
    std::string digits = std::to_string(score), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return "Final score " + grouped;
}

void draw(Kit& window, std::uint32_t score) {
    const std::string words = text(score);
    const int left = (kScreenWidth - int(words.size()) * kCharWidth) / 2;
    window.setFont("Tahoma", kCellHeight, 800);
    window.drawText(left + 3, kTop + 3, 0xFF000000, words);
    window.drawText(left, kTop, 0xFFFFFFFF, words);
}

} // namespace finalscore
