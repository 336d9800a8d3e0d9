/*
 * Counts free slots under one mutex; waiting releases that mutex, so a departing Pass can return
 * its slot and wake one waiter.
 */
#include "board/identity/HashGate.h"

HashGate::Pass::Pass(HashGate& g) : gate(g) {
    std::unique_lock<std::mutex> hold(gate.lock);
    ++gate.queued;
    gate.opened.wait(hold, [this] { return gate.free > 0; });
    --gate.queued;
    --gate.free;
}

HashGate::Pass::~Pass() {
    std::lock_guard<std::mutex> hold(gate.lock);
    ++gate.free;
    gate.opened.notify_one();
}

int HashGate::waiting() const {
    std::lock_guard<std::mutex> hold(lock);
    return queued;
}
