// The three ways main runs the game: played (every game recorded, ReplayRecorder and
// ReplayKeeper), a replay watched in the window, and a replay verified headless (VerifyCommand,
// which needs no SDL). Each installs its kit, runs the entry function and uninstalls it; the game
// itself is the same in all three.
#pragma once

#include "program/VerifyCommand.h"
#include "replay/ReplayFile.h"

#include <functional>
#include <string>

// The game on the given kit (the real one, as main wraps it), recording to lastGame.kvr and the
// modes' best files in the working folder; newBest, when set, hears of each best written.
class Kit;
void playRecorded(Kit& real, std::function<void(const ReplayFile&)> newBest = {});

// Shows the recorded game at its real speed with its sound; the frames before it are run unseen.
// 0 when shown (Escape or closing the window end it early), 2 when the file cannot be used.
// prepareKit, when given, sets up the kit before the window opens (the glow, as when playing).
class SdlKit;
int watchReplay(const std::string& path, const std::function<void(SdlKit&)>& prepareKit = {});

// The recorded game on a window's kit at its real speed, its last frame held with the score
// the game kept laid over it (what verifying computes). The working folder must be a playback
// folder. The player's divergence, if any; empty when it played as recorded.
std::string showRecordedGame(Kit& window, const ReplayFile& replay);
