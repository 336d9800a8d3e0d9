// WebWatchSession: a recorded game shown in the page. The frames before the game run unseen and
// unheard, a slice per call so the tab stays responsive; the game's frames are paced by the page
// against the recorded clock, one frame() per shown frame. Ends on the recorded last frame, whose
// picture stays in the buffer. Owned by the web exports; one at a time.
#pragma once

#include "replay/GameWatch.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayer.h"
#include "replay/ResultListener.h"

#include <memory>

class Kit;
class World;

class WebWatchSession {
  public:
    // The replay must outlive the session; the kit is the page's.
    WebWatchSession(Kit& page, const ReplayFile& replay);
    ~WebWatchSession();

    // Runs frames until one that will be shown has run (or the end): true while more remain.
    bool frame();
    // Runs at most count unseen frames ahead of the game; true while any remain.
    bool runUnseen(int count);
    // Seeking: runs at most count frames toward frame `target` (framesRun's count) unseen and
    // unheard, the target itself drawn but not yet shown, so the next frame() shows it; true while
    // frames remain before it. A target behind framesRun() is out of reach (start a new session).
    bool runUnseenTo(std::uint32_t target, int count);

    bool reachedGame() const { return player.framesRun() + 1 >= replay.firstFrame; }
    std::uint32_t recordedClock() const { return player.recordedClock(); }
    std::uint32_t framesRun() const { return player.framesRun(); }
    std::uint32_t score() const { return result.score; }
    // Frames of the game itself so far, as --verify counts them.
    std::uint32_t gameFrames() const {
        return result.firstFrame ? player.framesRun() - result.firstFrame + 1 : 0;
    }
    std::uint64_t screenHash() { return player.screenHash(); }
    bool wentItsOwnWay() const { return !player.divergence().empty(); }

  private:
    bool step();

    const ReplayFile& replay; // the caller's
    ReplayPlayer player;
    ResultListener result;
    GameWatch watch;
    std::shared_ptr<World> world;
    bool ended = false;
    bool seeking = false; // runUnseenTo is on its way: nothing is shown or heard
};
