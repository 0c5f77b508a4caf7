/*
 * Writes whole files and hashes them by path; a file that cannot be opened comes back as false or
 * an empty string.
 */
#include "save/CacheFiles.h"

#include "engine/io/FileUtils.h"
#include "save/CGetMD5.h"
#include <cstdio>
#include <sys/stat.h>

namespace cache {

bool FileExists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

// The result of mkdir is ignored because it also fails when dir already exists; a dir that could
// not be made shows up as a failed fopen.
bool WriteFileInto(const std::string& dir, const std::string& name, const void* data, size_t length) {
    ::mkdir(dir.c_str(), 0777);
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (length && data) std::fwrite(data, 1, length, f);
    std::fclose(f);
    return true;
}

std::string FileMD5(const std::string& path) {
    if (!FileExists(path)) return {};
    std::string data;
    if (!eng::FileUtils::instance().getFileData(path, data)) return {};
    return CGetMD5::HexOf(data);
}

} // namespace cache
