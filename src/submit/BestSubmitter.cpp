/*
 * Stores finished best replays in a pending folder and sends them to a score board from one
 * background thread, so the caller never waits for disk or network. newBest queues the bytes and
 * wakes run, which writes them to the folder and then starts a sending round over the files found
 * there. A file is deleted once it is accepted, refused for good or unreadable; otherwise it stays
 * for a later round. The queue, roundWanted and busy are shared between threads under lock.
 */
#include "submit/BestSubmitter.h"

#include "platform/files/FileWrites.h"
#include "replay/ReplayFile.h"
#include "settings/XdgFolders.h"
#include "submit/PlayerKey.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The board's answers that no later try could change: the replay itself is refused.
bool refusedForGood(long status) {
    return status == 400 || status == 413 || status == 422;
}

} // namespace

// Returns null with an empty note when sending is switched off, and null with a reason when it is
// wanted but cannot work.
std::unique_ptr<BestSubmitter> BestSubmitter::fromSettings(const Settings& settings, std::string& note) {
    note.clear();
    if (!settings.submitBests)
        return nullptr;
    if (settings.board.empty() || settings.name.empty()) {
        note = "submit_bests = yes needs both board and name in kavoryn.conf; no best is sent";
        return nullptr;
    }
    const fs::path data = kavorynDataFolder();
    if (data.empty()) {
        note = "no per-user folder (neither XDG_DATA_HOME nor HOME names one); no best is sent";
        return nullptr;
    }
    Setup setup;
    setup.board = settings.board;
    setup.name = settings.name;
    setup.pendingFolder = data / "pending";
    setup.keyPath = PlayerKey::defaultPath();
    return std::make_unique<BestSubmitter>(std::move(setup));
}

// The thread may enter run before this constructor returns, so the members run uses must be
// declared ahead of worker.
BestSubmitter::BestSubmitter(Setup s) : setup(std::move(s)), worker([this] { run(); }) {}

BestSubmitter::~BestSubmitter() {
    {
        // Set under the lock, so the worker cannot test its wait condition, miss this change and
        // then sleep through the notify.
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

void BestSubmitter::newBest(std::vector<std::uint8_t> replay) {
    {
        std::lock_guard<std::mutex> hold(lock);
        handedOver.push_back(std::move(replay));
        roundWanted = true;
        // Set here rather than when the worker wakes, so a waitIdle called straight after newBest
        // does not return too early.
        busy = true;
    }
    wake.notify_all();
}

bool BestSubmitter::waitIdle(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(lock);
    // False means the limit passed with work still going on.
    return idle.wait_for(hold, limit, [this] { return !busy; });
}

void BestSubmitter::tell(const std::string& line) const {
    // Runs on the worker thread, and during shutdown with the lock held, so say must not call
    // newBest or waitIdle.
    if (setup.say)
        setup.say(line);
    else
        std::fprintf(stderr, "kavoryn: %s\n", line.c_str());
}

void BestSubmitter::run() {
    for (;;) {
        std::deque<std::vector<std::uint8_t>> toKeep;
        bool round = false;
        {
            std::unique_lock<std::mutex> hold(lock);
            // A best handed over during the last round keeps busy true, so waiters are not
            // released between two rounds.
            busy = !handedOver.empty() || roundWanted;
            if (!busy)
                idle.notify_all();
            wake.wait(hold, [this] { return stopping || !handedOver.empty() || roundWanted; });
            busy = true;
            // Takes the whole queue at once, leaving the lock free during the slow file and
            // network work.
            toKeep.swap(handedOver);
            round = roundWanted;
            roundWanted = false;
        }
        // Kept on disk before anything is sent, and even while stopping: a best is never lost.
        for (const auto& replay : toKeep)
            keepPending(replay);
        if (stopping)
            break;
        if (round || !toKeep.empty())
            sendPending();
    }
    // Catches bests queued after the last swap; they are written but not sent.
    std::lock_guard<std::mutex> hold(lock);
    for (const auto& replay : handedOver)
        keepPending(replay);
    handedOver.clear();
    busy = false;
    idle.notify_all();
}

void BestSubmitter::keepPending(const std::vector<std::uint8_t>& bytes) {
    std::string reason;
    if (!makePrivateFolders(setup.pendingFolder, reason)) {
        tell("a new best could not be kept for the board: " + reason);
        return;
    }
    ReplayFile replay;
    if (!ReplayFile::decode(bytes.data(), bytes.size(), replay, reason)) {
        tell("a new best could not be kept for the board: " + reason);
        return;
    }
    // Named by time and order, so later starts send them in the order they were played.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    char name[96];
    // Zero padding makes name order match time order: 999 becomes 0000000000999 and sorts before
    // 0000000001000, while unpadded it would sort after 1000. The process id and counter separate
    // files made in the same millisecond.
    std::snprintf(name, sizeof name, "%013lld-%d-%u-%s.kvr", static_cast<long long>(now), int(::getpid()),
                  kept++, modeName(replay.mode));
    if (!replay.save((setup.pendingFolder / name).string(), reason))
        tell("a new best could not be kept for the board: " + reason);
}

void BestSubmitter::sendPending() {
    std::vector<fs::path> files;
    std::error_code ec;
    // If the folder cannot be opened, ec is set, the loop is skipped and nothing is sent.
    for (fs::directory_iterator it(setup.pendingFolder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".kvr" && it->is_regular_file(ec))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        if (stopping)
            return;
        if (!sendOne(file))
            return;
    }
}

// True lets the round go on to the next file; false ends it, because the cause would probably stop
// the others too.
bool BestSubmitter::sendOne(const fs::path& file) {
    ReplayFile replay;
    std::string reason;
    std::error_code ec;
    if (!ReplayFile::load(file.string(), replay, reason)) {
        tell("dropped an unreadable pending best " + file.filename().string() + ": " + reason);
        fs::remove(file, ec);
        return true;
    }
    BoardRequest request;
    if (!PlayerKey::loadOrCreate(setup.keyPath, request.key, reason)) {
        tell("bests are not sent: " + reason);
        return false;
    }
    request.board = setup.board;
    request.name = setup.name;
    request.replay = replay.encode();
    request.stop = &stopping;
    const BoardAnswer answer = setup.send(request);
    const std::string mode = modeName(replay.mode);
    if (answer.kind == BoardAnswer::Kind::Accepted) {
        tell("new " + mode + " best sent to the board: score " + std::to_string(answer.score) + ", rank " +
             std::to_string(answer.rank));
        fs::remove(file, ec);
        return true;
    }
    // Tested before the status, since a name refused with, say, 422 would otherwise delete a good
    // replay.
    if (answer.kind == BoardAnswer::Kind::Refused && answer.aboutName) {
        // The game is sound: it waits for a name the board takes, and so would every other best.
        tell("the " + mode + " best waits to be sent under a name the board takes: " + answer.error);
        return false;
    }
    if (answer.kind == BoardAnswer::Kind::Refused && refusedForGood(answer.status)) {
        tell("the board refused the " + mode + " best: " + answer.error);
        fs::remove(file, ec);
        return true;
    }
    // Reached when the board is unreachable or gives another status, such as 500. The file stays,
    // and nothing is reported during shutdown.
    if (!stopping)
        tell("the " + mode + " best waits to be sent at a later start: " +
             (answer.kind == BoardAnswer::Kind::Unreachable ? "cannot reach the board: " : "") +
             answer.error);
    return false;
}
