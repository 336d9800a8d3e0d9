// JobSignal: how an upload tells this process's verifier that a job is waiting, and waits to
// hear that one finished. VerifyWorker is the one implementation; the upload route sees only
// this, so it can run (and be fuzzed) without the game linked in.
#pragma once

#include <cstdint>

class JobSignal {
  public:
    // A job was queued: look now instead of at the next poll.
    virtual void wake() = 0;
    // Returns when any job finishes here, or after timeoutMs.
    virtual void waitForNews(std::int64_t timeoutMs) = 0;

  protected:
    ~JobSignal() = default;
};
