// HashGate: lets at most `slots` key hashes run at once, the others wait their turn, so a burst
// of first submissions costs the board slots x one hash's memory, not one hash's memory per
// request. Owned by KeyHash; safe from any thread.
#pragma once

#include <condition_variable>
#include <mutex>

class HashGate {
  public:
    explicit HashGate(int slots) : free(slots < 1 ? 1 : slots) {}

    // Held for one hash: waits for a slot, gives it back when it goes.
    class Pass {
      public:
        explicit Pass(HashGate& gate);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

      private:
        HashGate& gate;
    };

    int waiting() const;

  private:
    mutable std::mutex lock;
    std::condition_variable opened;
    int free;       // slots not held
    int queued = 0; // callers waiting for one
};
