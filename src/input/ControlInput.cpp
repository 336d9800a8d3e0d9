#include "input/ControlInput.h"

namespace {
const char* const kUnpluggedTitle = "Controller Unplugged!";
const char* const kUnpluggedText =
    "You have unplugged your controller. Would you like to continue using a controller?";
const char* const kRetryText = "Still can't detect your controller. Try again?";

bool askYesNo(const char* text) {
    return kit().messageBox(text, kUnpluggedTitle, MessageButtons::YesNo) == MessageAnswer::Yes;
}
} // namespace

// While the controller is wanted but cannot be read, the player is asked once per frame whether
// to keep it; a No gives it up for the rest of the program.
void ControlInput::update() {
    if (controllerWanted && !kit().controllerState(0, pad)) {
        if (!askYesNo(kUnpluggedText)) {
            controllerWanted = false;
        } else if (!kit().controllerState(0, pad)) {
            // Yes keeps it wanted, so the next frame looks for the controller again.
            if (!askYesNo(kRetryText))
                controllerWanted = false;
        }
    }
    // Read every frame whatever the answer: the menus still look at the pad.
    kit().controllerState(0, pad);
    kit().keyboardState(keys);
    kit().mouseState(mouse);
}
