#include "replay/ReplayKeeper.h"

#include <cstdio>

ReplayKeeper::ReplayKeeper(ReplayRecorder& r, std::string f) : recorder(r), folder(std::move(f)) {}

std::string ReplayKeeper::pathOf(const std::string& name) const {
    return folder.empty() ? name : folder + "/" + name;
}

std::string ReplayKeeper::bestName(Mode m) {
    return std::string(modeName(m)) + "Best.kvr";
}

void ReplayKeeper::gameStarted(Mode m) {
    mode = m;
    firstFrame = recorder.frame();
    last = recorder.mark();
    score = 0;
    hashed = false;
}

void ReplayKeeper::gameFrameRan(std::uint32_t s, bool handedOver) {
    last = recorder.mark();
    score = s;
    hashed = handedOver;
    if (handedOver)
        hash = recorder.screenHash(); // the menu draws over it next frame
}

void ReplayKeeper::gameEnded(bool gameOver) {
    if (!hashed)
        hash = recorder.screenHash();
    hashed = false;
    const ReplayFile replay = recorder.replay(last, firstFrame, mode, score, hash);
    write(replay, "lastGame.kvr");
    if (!gameOver)
        return; // only finished games enter the score table, and only they are bests
    ReplayFile best;
    std::string ignored;
    // An unreadable best is no best: the new game takes its place.
    if (ReplayFile::load(pathOf(bestName(mode)), best, ignored) && score <= best.result.score)
        return;
    write(replay, bestName(mode));
    if (onNewBest)
        onNewBest(replay);
}

void ReplayKeeper::write(const ReplayFile& file, const std::string& name) {
    std::string error;
    if (!file.save(pathOf(name), error))
        std::fprintf(stderr, "kavoryn: replay not saved: %s\n", error.c_str());
}
