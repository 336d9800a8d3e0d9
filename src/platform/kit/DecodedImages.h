// DecodedImages: the pictures a kit has decoded, kept by file, so that loading one again copies it
// instead of decoding it. Each menu loads its own pictures when it is first shown, and the
// game-over screen's full-screen background took about 50 ms to decode: one frame, in the middle
// of play, five times too long. A kept picture answers only while its file is the one decoded
// (the same device, inode, size and modification time, looked at on every load); a file changed,
// replaced or removed is loaded afresh, and a removed one fails as it always did.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class DecodedImages {
  public:
    // Pictures beyond this many bytes in all are decoded every time (the game's own hold about 13 MB).
    static constexpr std::size_t kMostBytes = std::size_t(64) << 20;

    explicit DecodedImages(std::size_t mostBytes = kMostBytes) : most(mostBytes) {}

    // loadPngFile's answer for path, from the kept decode where its file has not changed.
    bool load(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width, int& height);

    std::size_t keptBytes() const { return kept; }
    // Loads answered from a kept decode, for tests and benchmarks.
    int reused() const { return reuses; }

  private:
    struct Stamp {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        bool operator==(const Stamp& o) const;
    };
    struct Picture {
        Stamp stamp;
        std::unique_ptr<std::uint8_t[]> pixels;
        int width, height;
    };

    static bool stampOf(const std::string& path, Stamp& stamp);
    void keep(const std::string& path, const Stamp& stamp, const std::uint8_t* pixels, int width, int height);

    std::unordered_map<std::string, Picture> pictures;
    std::size_t most;
    std::size_t kept = 0;
    int reuses = 0;
};
