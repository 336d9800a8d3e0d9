// WebPlaySession: the game played in the page, recorded as on the desktop (lastGame.kvr and the
// modes' best files in the working folder). The page calls frame() once per game frame; the
// entry function's loop, one step at a time, since a tab cannot block in a loop of its own.
// Owned by the web exports; one at a time.
#pragma once

#include "replay/GameWatch.h"
#include "replay/ReplayKeeper.h"
#include "replay/ReplayRecorder.h"

#include <memory>

class Kit;
class World;

class WebPlaySession {
  public:
    explicit WebPlaySession(Kit& real); // installs the recorder and builds the World
    ~WebPlaySession();                  // ends a game still going and uninstalls the recorder

    // One turn of the entry loop: false once the kit closed (the World is then gone).
    bool frame();

  private:
    ReplayRecorder recorder; // made before the game draws its first random number
    ReplayKeeper keeper;
    GameWatch watch;
    std::shared_ptr<World> world;
};
