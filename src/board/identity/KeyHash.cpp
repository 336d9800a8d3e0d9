#include "board/identity/KeyHash.h"

#include <argon2.h>
#include <sys/random.h>

#include <cerrno>

namespace {
constexpr std::size_t kSaltBytes = 16, kHashBytes = 32;
}

bool KeyHash::newSalt(Bytes& salt) {
    salt.assign(kSaltBytes, 0);
    std::size_t got = 0;
    while (got < salt.size()) {
        const ssize_t n = getrandom(salt.data() + got, salt.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

Bytes KeyHash::hash(const std::string& key, const Bytes& salt) const {
    Bytes out(kHashBytes, 0);
    if (argon2id_hash_raw(passes, memory, 1, key.data(), key.size(), salt.data(), salt.size(), out.data(),
                          out.size()) != ARGON2_OK)
        out.clear(); // matches nothing: an empty hash never equals a stored one
    return out;
}

bool KeyHash::matches(const std::string& key, const Bytes& salt, const Bytes& expected) const {
    const Bytes got = hash(key, salt);
    if (got.empty() || got.size() != expected.size()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < got.size(); ++i) differ |= got[i] ^ expected[i];
    return differ == 0;
}
