#pragma once
// SHA-256 through OpenSSL's libcrypto. The server keeps only this digest of each account ID, never
// the ID itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

std::array<uint8_t, 32> Sha256(const void* data, size_t length);
// Lower-case hex of the digest of text.
std::string Sha256Hex(const std::string& text);
// Equality whose time depends only on the lengths, never on where the texts differ: for secrets and
// their digests.
bool SecretsEqual(const std::string& a, const std::string& b);
