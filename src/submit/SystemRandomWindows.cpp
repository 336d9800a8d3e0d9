/*
 * Fills a buffer with one BCryptGenRandom call and turns a failure into a readable reason.
 */
#include "submit/SystemRandom.h"

#include <cstdio>

// windows.h first: bcrypt.h needs its types.
#include <windows.h>

#include <bcrypt.h>

bool systemRandomBytes(void* bytes, std::size_t size, std::string& reason) {
    const NTSTATUS status =
        BCryptGenRandom(nullptr, static_cast<PUCHAR>(bytes), ULONG(size), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    // Failing NTSTATUS values are negative. The text takes 11 of code's 16 characters, its
    // terminator included.
    if (status < 0) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08lx", static_cast<unsigned long>(status));
        reason = std::string("no random numbers from the system: BCryptGenRandom failed with ") + code;
        return false;
    }
    return true;
}
