// ControlInput: reads controller 0, the keyboard and the mouse once per frame, and asks the
// player what to do when the controller it still wants cannot be read. Owned by World, which reads
// the records right after update().
#pragma once

#include "platform/kit/Kit.h"

#include <cstdint>

class ControlInput {
  public:
    ControlInput() = default;
    void update();

    ControllerState pad;               // controller 0 as last read; kept while it is unplugged
    std::uint8_t keys[kKeyCount] = {}; // 1 while that virtual key is down
    MouseState mouse;
    bool controllerWanted = true; // false for good once the player says No
};
