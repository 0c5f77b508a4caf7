/*
 * Hashes data with OpenSSL, renders digests as hex and compares strings without stopping at the
 * first difference.
 */
#include "server/Sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

std::array<uint8_t, 32> Sha256(const void* data, size_t length) {
    std::array<uint8_t, 32> digest{};
    unsigned int size = 0;
    // EVP_Digest fails only when libcrypto cannot allocate; an all-zero digest then matches no row.
    if (!EVP_Digest(data, length, digest.data(), &size, EVP_sha256(), nullptr) || size != digest.size())
        digest.fill(0);
    return digest;
}

std::string Sha256Hex(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(64);
    // The high nibble goes first: byte 0x3A gives "3a", and 32 bytes fill the 64 reserved
    // characters.
    for (uint8_t b : Sha256(text.data(), text.size())) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

bool SecretsEqual(const std::string& a, const std::string& b) {
    // Lengths must match first, since CRYPTO_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}
