// The keys the game reads by virtual-key code must come from the right physical keys.
#include "platform/sdl/SdlKeyMap.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

// Checks the two lookups between SDL's physical keys and virtual-key codes: scancode to code, and
// a left or right modifier's code to the one shared by both sides. A table pins chosen keys one by
// one, and loops then cover the consecutive runs. In both lookups 0 means there is no answer.
TEST(SdlKeyMap, MapsTheKeysTheGameReadsToTheirVirtualKeyCodes) {
    struct Case {
        const char* name;
        SDL_Scancode scancode;
        int virtualKey;
    };
    // Return and keypad Enter share 0x0D, so the mapping cannot be reversed. The two sides of
    // shift, ctrl and alt stay distinct here.
    const Case cases[] = {
        {"W", SDL_SCANCODE_W, 0x57},
        {"A", SDL_SCANCODE_A, 0x41},
        {"S", SDL_SCANCODE_S, 0x53},
        {"D", SDL_SCANCODE_D, 0x44},
        {"Z", SDL_SCANCODE_Z, 0x5A},
        {"P", SDL_SCANCODE_P, 0x50},
        {"0", SDL_SCANCODE_0, 0x30},
        {"1", SDL_SCANCODE_1, 0x31},
        {"9", SDL_SCANCODE_9, 0x39},
        {"Space", SDL_SCANCODE_SPACE, 0x20},
        {"Escape", SDL_SCANCODE_ESCAPE, 0x1B},
        {"Return", SDL_SCANCODE_RETURN, 0x0D},
        {"Keypad enter", SDL_SCANCODE_KP_ENTER, 0x0D},
        {"Tab", SDL_SCANCODE_TAB, 0x09},
        {"Backspace", SDL_SCANCODE_BACKSPACE, 0x08},
        {"Left", SDL_SCANCODE_LEFT, 0x25},
        {"Up", SDL_SCANCODE_UP, 0x26},
        {"Right", SDL_SCANCODE_RIGHT, 0x27},
        {"Down", SDL_SCANCODE_DOWN, 0x28},
        {"Left shift", SDL_SCANCODE_LSHIFT, 0xA0},
        {"Right shift", SDL_SCANCODE_RSHIFT, 0xA1},
        {"Left ctrl", SDL_SCANCODE_LCTRL, 0xA2},
        {"Right ctrl", SDL_SCANCODE_RCTRL, 0xA3},
        {"Left alt", SDL_SCANCODE_LALT, 0xA4},
        {"Right alt", SDL_SCANCODE_RALT, 0xA5},
        {"F1", SDL_SCANCODE_F1, 0x70},
        {"F12", SDL_SCANCODE_F12, 0x7B},
        {"Keypad 0", SDL_SCANCODE_KP_0, 0x60},
        {"Keypad 9", SDL_SCANCODE_KP_9, 0x69},
        {"Page down", SDL_SCANCODE_PAGEDOWN, 0x22},
        {"Unknown", SDL_SCANCODE_UNKNOWN, 0},
        {"Mute (no code)", SDL_SCANCODE_MUTE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(virtualKeyForScancode(c.scancode), c.virtualKey);
    }
}

TEST(SdlKeyMap, EveryLetterAndDigitHasItsOwnCode) {
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(virtualKeyForScancode(SDL_SCANCODE_A + i), 'A' + i) << char('A' + i);
    // Starts at 1 because SDL places 0 after 9, while the character codes begin with 0; the table
    // above covers 0.
    for (int d = 1; d <= 9; ++d)
        EXPECT_EQ(virtualKeyForScancode(SDL_SCANCODE_1 + d - 1), '0' + d) << d;
    // The function keys run without a gap, so F12 is 0x70 + 11 = 0x7B.
    for (int f = 0; f < 12; ++f)
        EXPECT_EQ(virtualKeyForScancode(SDL_SCANCODE_F1 + f), 0x70 + f) << "F" << f + 1;
}

TEST(SdlKeyMap, LeftAndRightModifiersFoldToTheirSideNeutralCode) {
    EXPECT_EQ(genericModifierFor(0xA0), 0x10);
    EXPECT_EQ(genericModifierFor(0xA1), 0x10);
    EXPECT_EQ(genericModifierFor(0xA2), 0x11);
    EXPECT_EQ(genericModifierFor(0xA3), 0x11);
    EXPECT_EQ(genericModifierFor(0xA4), 0x12);
    EXPECT_EQ(genericModifierFor(0xA5), 0x12);
    // 0x9F and 0xA6 lie just outside the sided range 0xA0 to 0xA5. 0x10 is already side-neutral
    // and still gives 0, so a caller cannot fold a code twice and get it back.
    for (int other : {0x00, 0x10, 0x20, 0x41, 0x9F, 0xA6, 0xFF})
        EXPECT_EQ(genericModifierFor(other), 0) << other;
}
