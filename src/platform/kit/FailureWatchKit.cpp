/*
 * Forwards both calls unchanged and sets flags that nothing here clears, so one failure is
 * remembered through later successes.
 */
#include "platform/kit/FailureWatchKit.h"

bool FailureWatchKit::openScreen(int& width, int& height) {
    const bool opened = PassThroughKit::openScreen(width, height);
    if (!opened)
        screenFailed = true;
    return opened;
}

MessageAnswer FailureWatchKit::messageBox(const std::string& text, const std::string& title,
                                          MessageButtons buttons) {
    // Noted before the call, which blocks until answered.
    if (buttons == MessageButtons::Ok)
        errorBoxShown = true;
    return inner.messageBox(text, title, buttons);
}
