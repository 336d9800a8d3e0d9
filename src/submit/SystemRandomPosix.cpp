/*
 * Fills a buffer from getrandom, calling again until all of it is filled or an error ends it.
 */
#include "submit/SystemRandom.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/random.h>

bool systemRandomBytes(void* bytes, std::size_t size, std::string& reason) {
    std::uint8_t* out = static_cast<std::uint8_t*>(bytes);
    std::size_t have = 0;
    while (have < size) {
        const ssize_t n = ::getrandom(out + have, size - have, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = std::string("no random numbers from the system: ") + std::strerror(errno);
            return false;
        }
        // getrandom may give fewer bytes than asked, so the next call continues after these.
        have += std::size_t(n);
    }
    return true;
}
