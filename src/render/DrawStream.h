// DrawStream: one thread that writes a recorded frame's calls in call order while the game's
// thread is still making them, so the drawing of a frame runs beside its logic on the second core
// instead of waiting for the logic to end. Owned by Draw. The game's thread says how many calls
// are ready; at the frame's end it stops the stream, learns how many calls were written, and
// leaves the rest to DrawWorkers' bands. Every call the stream writes is written whole, over the
// whole screen, before any later call is, so each pixel still gets its writes in call order.
//
// The thread spins a little when it catches up within a frame (the next call is usually
// microseconds away) and then sleeps; between frames it always sleeps.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

class DrawStream {
public:
    using Write = void (*)(void* context, std::uint32_t index);

    // write(context, i) writes call i; it runs on the stream's thread, i = 0, 1, 2... per frame.
    DrawStream(Write write, void* context);
    ~DrawStream();
    DrawStream(const DrawStream&) = delete;
    DrawStream& operator=(const DrawStream&) = delete;

    // A frame begins with no call ready. Not while a frame is streaming.
    void start();
    // Calls [0, ready) may be written; ready never goes down within a frame.
    void publish(std::uint32_t ready);
    // Ends the frame: waits until the thread has finished the call in hand and returns how many
    // calls it wrote (all of [0, that), none after). Its writes are visible to the caller.
    std::uint32_t stop();
    bool streaming() const { return active; }

private:
    void loop();
    // Writes calls in order until told to stop; returns how many.
    std::uint32_t writeFrame();
    // Sleeps until a call past `next` is ready or the frame is stopped.
    void sleepUntilMore(std::uint32_t next);

    const Write write;
    void* const context;
    std::atomic<std::uint32_t> ready{0};
    std::atomic<bool> stopAsked{false};
    std::atomic<bool> sleeping{false};
    std::mutex mutex;
    std::condition_variable wake;    // a frame started, more is ready, stop, or quitting
    std::condition_variable stopped; // the thread put its pen down
    std::uint64_t frame = 0;         // under mutex: frames started
    bool finished = true;            // under mutex: the current frame's writing has ended
    std::uint32_t written = 0;       // under mutex: calls written in the frame that ended
    bool quitting = false;           // under mutex
    bool active = false;             // the caller's: between start and stop
    std::thread thread;              // last: starts once everything above is set
};
