#pragma once
// Plain files of the caches directory: the ad settings, the app lists and their icons.
#include <cstddef>
#include <string>

namespace cache {

bool FileExists(const std::string& path);
// Writes dir/name whole, making dir (one level) if it is missing. False when the file cannot be opened.
bool WriteFileInto(const std::string& dir, const std::string& name, const void* data, size_t length);
// The file's MD5 in lower-case hex; empty when it cannot be read.
std::string FileMD5(const std::string& path);

} // namespace cache
