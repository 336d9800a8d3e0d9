#include "board/identity/KeyHash.h"

#include <argon2.h>
#include <sys/mman.h>
#include <sys/random.h>

#include <algorithm>

#include <cerrno>

namespace {
constexpr std::size_t kSaltBytes = 16, kHashBytes = 32;

// The hash's blocks come straight from the kernel and go straight back: through malloc, the
// freed 19 MiB would stay in the process's heap (its threshold for mapping grows with every
// big free), and a burst would leave the board the size of the burst.
int mapBlocks(std::uint8_t** memory, std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return ARGON2_MEMORY_ALLOCATION_ERROR;
    *memory = static_cast<std::uint8_t*>(p);
    return ARGON2_OK;
}

void unmapBlocks(std::uint8_t* memory, std::size_t bytes) {
    munmap(memory, bytes);
}
} // namespace

bool KeyHash::newSalt(Bytes& salt) {
    salt.assign(kSaltBytes, 0);
    std::size_t got = 0;
    while (got < salt.size()) {
        const ssize_t n = getrandom(salt.data() + got, salt.size() - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

int KeyHash::concurrentFor(std::uint32_t memoryKiB, std::uint32_t memoryBudgetMiB, unsigned cores) {
    const std::uint64_t fit = std::uint64_t(memoryBudgetMiB) * 1024 / std::max<std::uint32_t>(memoryKiB, 1);
    return static_cast<int>(std::max<std::uint64_t>(1, std::min<std::uint64_t>(fit, std::max(cores, 1u))));
}

Bytes KeyHash::hash(const std::string& key, const Bytes& salt) const {
    Bytes out(kHashBytes, 0);
    argon2_context c{};
    c.out = out.data();
    c.outlen = static_cast<std::uint32_t>(out.size());
    c.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(key.data()));
    c.pwdlen = static_cast<std::uint32_t>(key.size());
    c.salt = const_cast<std::uint8_t*>(salt.data());
    c.saltlen = static_cast<std::uint32_t>(salt.size());
    c.t_cost = passes;
    c.m_cost = memory;
    c.lanes = c.threads = 1;
    c.version = ARGON2_VERSION_NUMBER;
    c.allocate_cbk = mapBlocks;
    c.free_cbk = unmapBlocks;
    HashGate::Pass pass(gate);
    if (argon2_ctx(&c, Argon2_id) != ARGON2_OK)
        out.clear(); // matches nothing: an empty hash never equals a stored one
    return out;
}

bool KeyHash::matches(const std::string& key, const Bytes& salt, const Bytes& expected) const {
    const Bytes got = hash(key, salt);
    if (got.empty() || got.size() != expected.size())
        return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        differ |= got[i] ^ expected[i];
    return differ == 0;
}
