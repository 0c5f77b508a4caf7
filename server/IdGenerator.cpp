/*
 * Draws account and friend IDs from the operating system's random source and checks the shape of
 * IDs given as text. Both makers rest on FillRandom and return an empty string when it fails, so
 * callers must test for that before using an ID. Uniqueness is not checked here.
 */
#include "server/IdGenerator.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {
bool FillRandom(uint8_t* out, size_t length) {
    size_t got = 0;
    while (got < length) {
        // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from what it has.
        const ssize_t n = getrandom(out + got, length - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        got += static_cast<size_t>(n);
    }
    if (got == length) return true;
    // Kernels without getrandom: the same source through its device.
    FILE* device = std::fopen("/dev/urandom", "rb");
    if (!device) return false;
    const bool ok = std::fread(out, 1, length, device) == length;
    std::fclose(device);
    return ok;
}

// A uniform digit from random bytes, rejecting the bytes that would bias it.
bool RandomDigit(int low, char& out) {
    const int span = 10 - low;
    // For low 0 the span is 10 and the limit 250: bytes 250 to 255 are drawn again, since they
    // would favour 0 to 5. Byte 137 gives digit 7.
    const int limit = 256 - 256 % span;
    for (int tries = 0; tries < 64; ++tries) {
        uint8_t b = 0;
        if (!FillRandom(&b, 1)) return false;
        if (b < limit) {
            out = static_cast<char>('0' + low + b % span);
            return true;
        }
    }
    return false;
}
} // namespace

std::string MakeAccountID() {
    uint8_t bytes[16];
    if (!FillRandom(bytes, sizeof bytes)) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string id;
    for (uint8_t b : bytes) {
        id += kHex[b >> 4];
        id += kHex[b & 15];
    }
    return id;
}

std::string MakeFriendID() {
    std::string id(10, '0');
    for (size_t i = 0; i < id.size(); ++i)
        if (!RandomDigit(i == 0 ? 1 : 0, id[i])) return {};
    return id;
}

bool IsAccountIDFormat(const std::string& text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsFriendIDFormat(const std::string& text) {
    if (text.size() != 10) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}
