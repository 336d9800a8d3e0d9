// SdlMessageBoxes: where SDL's message boxes may be shown, and the box that tells a desktop user
// why the program stopped before its window opened (started from a menu, nobody reads standard
// error). Used by SdlKit and main; never shows a box where nobody could see it, so headless runs
// (the dummy and offscreen drivers) never block on one.
#pragma once

#include <string>

class SdlMessageBoxes {
  public:
    // Whether a box shown now can be seen: false under the dummy and offscreen drivers, where
    // SDL would otherwise try X11 behind their back and block on a window nobody sees.
    static bool canShow();
    // An error box titled "Kavoryn cannot start" with reason in it and one OK button (Enter and
    // Escape both answer it), over no window. Blocks until it is answered; false when no box
    // could be shown. The caller still prints reason to standard error either way.
    static bool showFailure(const std::string& reason);
};
