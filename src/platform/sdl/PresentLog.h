// PresentLog: when KAVORYN_PRESENT_LOG names a file, for every present the moments it began and
// ended and the moment the pacer let the next frame start, with the processor time the game's
// thread and the whole process had used by its end, written to that file when the kit closes (bench/pacing.sh
// reads it). Owned by SdlKit; nothing is written during play, so the log does not disturb the pace it
// measures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class PresentLog {
  public:
    // Off unless the variable names a file.
    PresentLog();
    ~PresentLog();
    PresentLog(const PresentLog&) = delete;
    PresentLog& operator=(const PresentLog&) = delete;

    // Called on the game's thread, in this order, for each frame: before the present, after it,
    // and after the pacer's wait.
    void presenting();
    void presented();
    void paced();
    // Writes the file (at most once); a failure is reported on standard error.
    void write();

  private:
    struct Entry {
        std::int64_t beganNs; // CLOCK_MONOTONIC, as the script's own clock reads it
        std::int64_t endedNs;
        std::int64_t pacedNs;
        std::int64_t threadCpuNs;  // the calling (game's) thread
        std::int64_t processCpuNs; // all threads
    };
    std::string path; // empty: off
    std::vector<Entry> entries;
    bool written = false;
};
