// SdlController: the one game controller the kit reads, through SDL's game-controller API, as
// the XInput-style record. Owned by SdlKit; follows hot-plugging: the first controller known
// to SDL is opened, and when it is unplugged the next one present takes its place.
#pragma once

#include "platform/kit/Kit.h"

#include <SDL.h>

class SdlController {
  public:
    SdlController() = default;
    ~SdlController() { close(); }
    SdlController(const SdlController&) = delete;
    SdlController& operator=(const SdlController&) = delete;

    // Called for SDL_CONTROLLERDEVICEADDED / REMOVED / BUTTONDOWN events.
    void deviceAdded(int deviceIndex);
    void deviceRemoved(SDL_JoystickID instance);
    void buttonPressed(SDL_JoystickID instance, int button);
    // Fills the record from the open controller; false, leaving it untouched, when none is
    // connected. A button pressed and released since the last read counts as down once.
    bool read(ControllerState& pad);
    void close();

  private:
    bool openFirstPresent();

    SDL_GameController* open = nullptr; // owned; null while none is connected
    SDL_JoystickID instance = -1;
    std::uint32_t tapped = 0; // bit per SDL_GameControllerButton pressed since the last read
};

// The XInput trigger range (0..255) for an SDL trigger axis (0..32767).
int triggerFromAxis(int axis);
// An XInput stick axis with y positive upward for an SDL axis (y positive downward).
int stickYFromAxis(int axis);
