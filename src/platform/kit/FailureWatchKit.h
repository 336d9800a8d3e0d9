// FailureWatchKit: a kit that hands every call to another and notes whether the program is
// ending in failure, so main can exit with 1 instead of 0. In this game an OK message box is
// only ever shown for a file that did not load, right before the game closes the kit; a screen
// that cannot open ends it too. Owned by main, wrapping the kit main owns.
#pragma once

#include "platform/kit/PassThroughKit.h"

class FailureWatchKit : public PassThroughKit {
  public:
    explicit FailureWatchKit(Kit& inner) : PassThroughKit(inner) {}

    // True once an OK box was shown or the screen failed to open.
    bool failed() const { return errorBoxShown || screenFailed; }

    bool openScreen(int& width, int& height) override;
    MessageAnswer messageBox(const std::string& text, const std::string& title,
                             MessageButtons buttons) override;

  private:
    bool errorBoxShown = false;
    bool screenFailed = false;
};
