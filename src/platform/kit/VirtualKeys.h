// VirtualKeys: the names of the Windows virtual-key codes that index the kit's keyboard state
// (Kit::keyboardState), one for each key the game or the replays read. Only a back end's
// translation table (SdlKeyMap) spells codes as numbers, since it covers every key.
#pragma once

constexpr int kKeySpace = 0x20;  // menus: choose the selected item
constexpr int kKeyEscape = 0x1B; // play: pause; a watched replay: stop
constexpr int kKeyA = 0x41;      // play: move left; the letters run on from here, A to Z
constexpr int kKeyD = 0x44;      // play: move right
constexpr int kKeyS = 0x53;      // menus: selection down; play: move down
constexpr int kKeyW = 0x57;      // menus: selection up; play: move up
