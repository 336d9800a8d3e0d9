/*
 * Carries replays and verdicts over a stream socket as frames that state their own length. The
 * write functions build the whole frame in memory and hand it to writeAll; the read functions take
 * a fixed-size head first to learn how much follows. After a false the stream may stand in the
 * middle of a frame, so the next read could not find where a new one begins.
 */
#include "board/verify/VerifyWire.h"

#include "board/BoardConfig.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// send() with MSG_NOSIGNAL: a verifier that died makes this false, not a SIGPIPE.
bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is end of file: the other end has closed, even if part of the frame already
        // arrived.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void putU32(Bytes& out, std::uint32_t v) {
    // Lowest byte first: 300 goes out as 44, 1, 0, 0.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t getU32(const std::uint8_t* p) {
    // The top byte is widened to unsigned before its shift, since 128 or more shifted by 24 does
    // not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

bool VerifyWire::writeJob(int fd, const Bytes& replay) {
    if (replay.size() > BoardConfig::kMaxBody)
        return false;
    Bytes frame;
    frame.reserve(4 + replay.size());
    putU32(frame, static_cast<std::uint32_t>(replay.size()));
    frame.insert(frame.end(), replay.begin(), replay.end());
    return writeAll(fd, frame.data(), frame.size());
}

bool VerifyWire::readJob(int fd, Bytes& replay) {
    std::uint8_t head[4];
    if (!readAll(fd, head, 4))
        return false;
    const std::uint32_t size = getU32(head);
    if (size > BoardConfig::kMaxBody)
        return false;
    replay.resize(size);
    return readAll(fd, replay.data(), size);
}

bool VerifyWire::writeOutcome(int fd, const JobOutcome& outcome) {
    const std::size_t reasonSize = std::min<std::size_t>(outcome.reason.size(), kMaxReason);
    Bytes frame;
    frame.push_back(outcome.accepted ? 1 : 0);
    putU32(frame, outcome.score);
    putU32(frame, outcome.frames);
    putU32(frame, static_cast<std::uint32_t>(reasonSize));
    frame.insert(frame.end(), outcome.reason.begin(),
                 outcome.reason.begin() + static_cast<std::ptrdiff_t>(reasonSize));
    return writeAll(fd, frame.data(), frame.size());
}

bool VerifyWire::readOutcome(int fd, JobOutcome& outcome) {
    // 1 + 4 + 4 + 4 = 13 bytes, so the three numbers start at offsets 1, 5 and 9.
    std::uint8_t head[13];
    if (!readAll(fd, head, sizeof head) || head[0] > 1)
        return false;
    outcome.accepted = head[0] == 1;
    outcome.score = getU32(head + 1);
    outcome.frames = getU32(head + 5);
    const std::uint32_t reasonSize = getU32(head + 9);
    // The fields above are already overwritten by now, so the outcome counts only when this
    // returns true.
    if (reasonSize > kMaxReason)
        return false;
    outcome.reason.resize(reasonSize);
    return readAll(fd, reinterpret_cast<std::uint8_t*>(&outcome.reason[0]), reasonSize);
}
