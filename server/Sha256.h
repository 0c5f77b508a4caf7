#pragma once
// SHA-256 (FIPS 180-4). The server keeps only this digest of each account ID, never the ID itself.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

std::array<uint8_t, 32> Sha256(const void* data, size_t length);
// Lower-case hex of the digest of text.
std::string Sha256Hex(const std::string& text);
