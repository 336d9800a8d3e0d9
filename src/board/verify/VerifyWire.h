// VerifyWire: what the board and a verifier process say to each other over their socket: a job
// (one replay) one way, its outcome the other. Used by VerifierChild and the verify-worker
// program. Its one rule: every length is checked before anything is read into memory.
#pragma once

#include "board/store/BoardRecords.h"

namespace VerifyWire {

// A replay: its length (4 bytes, little-endian), then its bytes. False when the other end is
// gone or the length is past the board's upload limit.
bool writeJob(int fd, const Bytes& replay);
bool readJob(int fd, Bytes& replay);

// An outcome: accepted (1 byte), score and frames (4 bytes each), the reason's length (4 bytes)
// and the reason. False when the other end is gone mid-frame.
bool writeOutcome(int fd, const JobOutcome& outcome);
bool readOutcome(int fd, JobOutcome& outcome);

inline constexpr std::uint32_t kMaxReason = 4096; // bytes; a longer reason is cut

} // namespace VerifyWire
