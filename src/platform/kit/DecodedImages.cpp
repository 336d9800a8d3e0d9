/*
 * Answers image loads from memory while the file's stamp is unchanged, and otherwise decodes
 * through loadPngFile. load() takes a stamp before looking anything up, and that same stamp later
 * guards what keep() stores. The caller and the map own separate buffers, so drawing into a loaded
 * picture cannot spoil the kept one.
 */
#include "platform/kit/DecodedImages.h"

#include "platform/files/DataRoot.h"
#include "platform/kit/ImageLoader.h"

#include <cstring>

namespace {
std::size_t bytesOf(int width, int height) {
    return std::size_t(width) * std::size_t(height) * 4;
}

std::unique_ptr<std::uint8_t[]> copyOf(const std::uint8_t* pixels, std::size_t bytes) {
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[bytes]);
    std::memcpy(copy.get(), pixels, bytes);
    return copy;
}
} // namespace

bool DecodedImages::Stamp::operator==(const Stamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
}

bool DecodedImages::stampOf(const std::string& path, Stamp& stamp) {
    struct stat s;
    if (::stat(dataFile(path).c_str(), &s) != 0 || !S_ISREG(s.st_mode))
        return false;
#ifdef _WIN32
    stamp = {s.st_dev, s.st_ino, s.st_size, {s.st_mtime, 0}}; // no finer time kept there
#else
    stamp = {s.st_dev, s.st_ino, s.st_size, s.st_mtim};
#endif
    return true;
}

bool DecodedImages::load(const std::string& path, std::unique_ptr<std::uint8_t[]>& pixels, int& width,
                         int& height) {
    Stamp before;
    // Without a stamp the map is skipped and loadPngFile alone decides the result.
    const bool stamped = stampOf(path, before);
    if (stamped) {
        const auto found = pictures.find(path);
        if (found != pictures.end() && found->second.stamp == before) {
            const Picture& p = found->second;
            pixels = copyOf(p.pixels.get(), bytesOf(p.width, p.height));
            width = p.width;
            height = p.height;
            ++reuses;
            return true;
        }
    }
    if (!loadPngFile(path, pixels, width, height))
        return false;
    // Kept only when the file stayed as it was while it was read.
    Stamp after;
    if (stamped && stampOf(path, after) && after == before)
        keep(path, before, pixels.get(), width, height);
    return true;
}

void DecodedImages::keep(const std::string& path, const Stamp& stamp, const std::uint8_t* pixels, int width,
                         int height) {
    // The old entry goes first, so its bytes do not count against its replacement; it stays gone
    // even if the new picture is too big to keep.
    const auto old = pictures.find(path);
    if (old != pictures.end()) {
        kept -= bytesOf(old->second.width, old->second.height);
        pictures.erase(old);
    }
    const std::size_t bytes = bytesOf(width, height);
    // Nothing is evicted to make room: at the default limit of 67,108,864 bytes, eighteen 1280x720
    // pictures of 3,686,400 bytes fit, and a nineteenth is decoded on every load.
    if (kept + bytes > most)
        return;
    pictures.emplace(path, Picture{stamp, copyOf(pixels, bytes), width, height});
    kept += bytes;
}
