// SdlKeyMap: SDL scancodes to the Windows virtual-key codes the game reads. Scancodes name a
// key by its place on the keyboard, so W, A, S, D stay under the left hand on any layout.
#pragma once

// The virtual-key code for an SDL scancode (SDL_Scancode), 0 for keys the game has no code for.
// Modifiers give their left/right codes (0xA0..0xA5); genericModifierFor folds them.
int virtualKeyForScancode(int scancode);

// The side-neutral code of a left/right modifier (0xA0/0xA1 -> 0x10 shift, 0xA2/0xA3 -> 0x11
// control, 0xA4/0xA5 -> 0x12 alt); 0 for every other code.
int genericModifierFor(int virtualKey);
