/*
 * Keeps at most one SDL controller open and turns its state into the kit's record. Events open and
 * close it and collect button presses in a bit mask; read() merges that mask with the buttons held
 * now, then empties it. read() also looks for a controller itself, so it does not depend on an
 * added event having arrived.
 */
#include "platform/sdl/SdlController.h"

#include <algorithm>

// Half the divisor is added so that the division rounds to the nearest step: axis 64 gives 32703 /
// 32767 = 0, axis 65 gives 32958 / 32767 = 1. Negative values end at 0.
int triggerFromAxis(int axis) {
    return std::clamp((axis * 255 + 16383) / 32767, 0, 255);
}

// SDL's -32768 (fully up) would become 32768, one past the record's range.
int stickYFromAxis(int axis) {
    return std::clamp(-axis, -32768, 32767);
}

void SdlController::deviceAdded(int deviceIndex) {
    if (open || !SDL_IsGameController(deviceIndex))
        return;
    open = SDL_GameControllerOpen(deviceIndex);
    // Added events carry a device index, the later ones an instance id, so the id is kept for
    // matching. A failed open leaves -1 and the next attempt starts afresh.
    instance = open ? SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(open)) : -1;
    tapped = 0;
}

void SdlController::deviceRemoved(SDL_JoystickID removed) {
    if (open && removed == instance)
        close();
}

void SdlController::buttonPressed(SDL_JoystickID from, int button) {
    // The mask has 32 bits; a shift outside 0..31 would be undefined.
    if (open && from == instance && button >= 0 && button < 32)
        tapped |= 1u << button;
}

void SdlController::close() {
    if (open)
        SDL_GameControllerClose(open);
    open = nullptr;
    instance = -1;
    tapped = 0;
}

bool SdlController::openFirstPresent() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return false;
    // deviceAdded() skips joysticks that are not game controllers and sets open on success, which
    // ends the loop.
    for (int i = 0; !open && i < SDL_NumJoysticks(); ++i)
        deviceAdded(i);
    return open != nullptr;
}

bool SdlController::read(ControllerState& pad) {
    // The removed event comes a pump later than the unplugging itself.
    if (open && !SDL_GameControllerGetAttached(open))
        close();
    if (!open && !openFirstPresent())
        return false;
    auto button = [&](SDL_GameControllerButton b) {
        return SDL_GameControllerGetButton(open, b) != 0 || (tapped & (1u << b)) != 0;
    };
    auto axis = [&](SDL_GameControllerAxis a) { return int(SDL_GameControllerGetAxis(open, a)); };
    pad.dpadUp = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.dpadDown = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.dpadLeft = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pad.dpadRight = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    pad.start = button(SDL_CONTROLLER_BUTTON_START);
    pad.back = button(SDL_CONTROLLER_BUTTON_BACK);
    pad.leftThumb = button(SDL_CONTROLLER_BUTTON_LEFTSTICK);
    pad.rightThumb = button(SDL_CONTROLLER_BUTTON_RIGHTSTICK);
    pad.leftShoulder = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    pad.rightShoulder = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    pad.a = button(SDL_CONTROLLER_BUTTON_A);
    pad.b = button(SDL_CONTROLLER_BUTTON_B);
    pad.x = button(SDL_CONTROLLER_BUTTON_X);
    pad.y = button(SDL_CONTROLLER_BUTTON_Y);
    pad.leftTrigger = triggerFromAxis(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    pad.rightTrigger = triggerFromAxis(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    pad.thumbLX = axis(SDL_CONTROLLER_AXIS_LEFTX);
    pad.thumbLY = stickYFromAxis(axis(SDL_CONTROLLER_AXIS_LEFTY));
    pad.thumbRX = axis(SDL_CONTROLLER_AXIS_RIGHTX);
    pad.thumbRY = stickYFromAxis(axis(SDL_CONTROLLER_AXIS_RIGHTY));
    // Cleared only after every button has been looked up, or short taps would be lost.
    tapped = 0;
    return true;
}
