#include "render/DrawStream.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// Pauses before sleeping when the stream has caught up: a few tens of microseconds, about the
// time the game's thread spends on one object between two sprites.
constexpr int kSpins = 2000;

inline void pause() {
#ifdef __SSE2__
    _mm_pause();
#endif
}
} // namespace

DrawStream::DrawStream(Write writeCall, void* writeContext)
    : write(writeCall), context(writeContext), thread([this] { loop(); }) {}

DrawStream::~DrawStream() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        quitting = true;
    }
    stopAsked.store(true, std::memory_order_seq_cst);
    wake.notify_all();
    thread.join();
}

void DrawStream::start() {
    ready.store(0, std::memory_order_relaxed);
    stopAsked.store(false, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> lock(mutex); // publishes the two stores above with the frame
        ++frame;
        finished = false;
    }
    active = true;
    wake.notify_all();
}

void DrawStream::publish(std::uint32_t count) {
    // With the thread's store of `sleeping` and load of `ready` (all sequentially consistent),
    // either it sees this count or this sees it asleep and wakes it.
    ready.store(count, std::memory_order_seq_cst);
    if (sleeping.load(std::memory_order_seq_cst)) {
        std::lock_guard<std::mutex> lock(mutex);
        wake.notify_all();
    }
}

std::uint32_t DrawStream::stop() {
    stopAsked.store(true, std::memory_order_seq_cst);
    std::unique_lock<std::mutex> lock(mutex);
    wake.notify_all();
    stopped.wait(lock, [&] { return finished; });
    active = false;
    return written;
}

void DrawStream::loop() {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [&] { return quitting || frame != seen; });
            if (quitting) return;
            seen = frame;
        }
        const std::uint32_t count = writeFrame();
        {
            std::lock_guard<std::mutex> lock(mutex);
            written = count;
            finished = true;
        }
        stopped.notify_all();
    }
}

std::uint32_t DrawStream::writeFrame() {
    std::uint32_t next = 0;
    int idle = 0;
    while (!stopAsked.load(std::memory_order_acquire)) {
        const std::uint32_t count = ready.load(std::memory_order_acquire);
        if (next < count) {
            write(context, next++);
            idle = 0;
        } else if (++idle < kSpins) {
            pause();
        } else {
            sleepUntilMore(next);
            idle = 0;
        }
    }
    return next;
}

void DrawStream::sleepUntilMore(std::uint32_t next) {
    std::unique_lock<std::mutex> lock(mutex);
    sleeping.store(true, std::memory_order_seq_cst);
    wake.wait(lock, [&] {
        return stopAsked.load(std::memory_order_seq_cst) || ready.load(std::memory_order_seq_cst) != next;
    });
    sleeping.store(false, std::memory_order_relaxed);
}
