/*
 * Turns a recorded game into the bytes of a replay file and back. encode() lays out a fixed
 * header, the two streams, the result and a checksum; decode() walks the same layout and hands
 * over a replay only once its checks have passed. load() and save() wrap the two with file access.
 * A change to the layout means changing encode(), the offsets in decode() and the size constants
 * together.
 */
#include "replay/ReplayFile.h"

#include "platform/files/FileWrites.h"
#include "replay/ReplayBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

using namespace replaybytes;

namespace {

const std::uint8_t kMagic[4] = {'K', 'V', 'R', 'Y'};
// Signature 4, version 2, mode 1, reserved 1, then five 32-bit fields: 4 + 2 + 1 + 1 + 20 = 28.
constexpr std::size_t kHeaderBytes = 28; // magic to the input stream's length
constexpr std::size_t kResultBytes = 16; // score, frames, hash
constexpr std::size_t kChecksumBytes = 4;

} // namespace

std::vector<std::uint8_t> ReplayFile::encode() const {
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderBytes + clockStream.size() + inputStream.size() + kResultBytes + kChecksumBytes);
    for (std::uint8_t b : kMagic)
        out.push_back(b);
    putU16(out, kVersion);
    out.push_back(std::uint8_t(modeNumber(mode)));
    out.push_back(0); // reserved
    putU32(out, randomState);
    putU32(out, sessionFrames);
    putU32(out, firstFrame);
    putU32(out, std::uint32_t(clockStream.size()));
    putU32(out, std::uint32_t(inputStream.size()));
    out.insert(out.end(), clockStream.begin(), clockStream.end());
    out.insert(out.end(), inputStream.begin(), inputStream.end());
    putU32(out, result.score);
    putU32(out, result.frames);
    putU64(out, result.hash);
    // The checksum covers everything written so far, so it has to be appended last.
    putU32(out, crc32(out.data(), out.size()));
    return out;
}

bool ReplayFile::decode(const std::uint8_t* data, std::size_t size, ReplayFile& out, std::string& error) {
    if (size == 0) {
        error = "the file is empty";
        return false;
    }
    // Six bytes hold the signature and the version, the two fields read before the length checks
    // below.
    if (size < 6 || std::memcmp(data, kMagic, 4) != 0) {
        error = "not a replay file (no KVRY signature)";
        return false;
    }
    const std::uint16_t version = getU16(data + 4);
    if (version != kVersion) {
        error = "made by an unknown replay format version " + std::to_string(version) +
                " (this build reads version " + std::to_string(kVersion) + ")";
        return false;
    }
    if (size < kHeaderBytes + kResultBytes + kChecksumBytes) {
        error = "the file is truncated (" + std::to_string(size) + " bytes)";
        return false;
    }
    // Widened to 64 bits so that two large lengths cannot wrap the sum into a plausible size. With
    // streams of 100 and 50 bytes the file must be exactly 28 + 100 + 50 + 16 + 4 = 198 bytes.
    const std::uint64_t clockBytes = getU32(data + 20), inputBytes = getU32(data + 24);
    const std::uint64_t expected = kHeaderBytes + clockBytes + inputBytes + kResultBytes + kChecksumBytes;
    if (expected != size) {
        error = size < expected ? "the file is truncated (" + std::to_string(size) + " of " +
                                      std::to_string(expected) + " bytes)"
                                : "the file is damaged (its lengths do not add up)";
        return false;
    }
    if (crc32(data, size - kChecksumBytes) != getU32(data + size - kChecksumBytes)) {
        error = "the file is damaged (checksum mismatch)";
        return false;
    }
    // Filled in a local, so out keeps its old contents when a later check fails.
    ReplayFile f;
    f.randomState = getU32(data + 8);
    f.sessionFrames = getU32(data + 12);
    f.firstFrame = getU32(data + 16);
    const std::uint8_t* streams = data + kHeaderBytes;
    f.clockStream.assign(streams, streams + clockBytes);
    f.inputStream.assign(streams + clockBytes, streams + clockBytes + inputBytes);
    const std::uint8_t* result = streams + clockBytes + inputBytes;
    f.result.score = getU32(result);
    f.result.frames = getU32(result + 4);
    f.result.hash = getU64(result + 8);
    // A checksum only proves the bytes are the ones written; these prove they make sense.
    const std::optional<Mode> mode = modeFromNumber(data[6]);
    if (!mode || data[7] != 0) {
        error = "the file is damaged (unknown mode " + std::to_string(data[6]) + ")";
        return false;
    }
    f.mode = *mode;
    // The bounds come first so that the count cannot wrap: a session of 500 frames whose game
    // began in frame 201 must report 300 frames.
    if (f.firstFrame < 1 || f.firstFrame > f.sessionFrames ||
        f.result.frames != f.sessionFrames - f.firstFrame + 1) {
        error = "the file is damaged (its frame numbers disagree)";
        return false;
    }
    out = std::move(f);
    return true;
}

bool ReplayFile::load(const std::string& path, ReplayFile& out, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::string("cannot open it: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Asked of the open file rather than the path, so the answer is about the very file read
    // below.
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        error = "not a regular file";
        return false;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (std::uint64_t(info.st_size) > kMaxBytes) {
        std::fclose(file);
        error = "too large for a replay (" + std::to_string(info.st_size) + " bytes)";
        return false;
    }
    std::vector<std::uint8_t> bytes(std::size_t(info.st_size));
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    // The error flag has to be read before fclose() ends the stream.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        error = "cannot read it";
        return false;
    }
    // decode() judges the bytes that really arrived, so a file that shrank meanwhile is not padded
    // with zeros.
    bytes.resize(got);
    return decode(bytes.data(), bytes.size(), out, error);
}

bool ReplayFile::save(const std::string& path, std::string& error) const {
    const std::vector<std::uint8_t> bytes = encode();
    return saveFileCrashSafe(path, bytes.data(), bytes.size(), StageOptions{}, error);
}
