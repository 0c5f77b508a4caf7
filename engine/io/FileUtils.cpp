/*
 * Finds game files, reads them whole and provides the folder for written data. Relative names go
 * through fullPathForFilename, which isFileExist and getFileData share, so both see the same file
 * for a name. The free functions at the end create directories and push files and directory
 * entries to disk.
 */
#include "engine/io/FileUtils.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {
// stat follows symbolic links, so a link to a regular file counts, while a directory or a pipe
// does not.
bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}
} // namespace

FileUtils& FileUtils::instance() {
    static auto* files = new FileUtils;
    return *files;
}

// Search order is language folder, resources, writable folder. With resources in "/res" and
// language folder "fr", "a.png" is tried as "/res/fr/a.png", then "/res/a.png". When nothing
// matches, the resource path comes back anyway, so a result does not prove that the file exists.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty() || name.front() == '/') return name;
    if (!languageDir_.empty()) {
        std::string localized = joinPath(joinPath(resourceDir_, languageDir_), name);
        if (isRegularFile(localized)) return localized;
    }
    std::string inResources = joinPath(resourceDir_, name);
    if (isRegularFile(inResources)) return inResources;
    if (!writableDir_.empty()) {
        std::string inWritable = joinPath(writableDir_, name);
        if (isRegularFile(inWritable)) return inWritable;
    }
    return inResources;
}

std::string FileUtils::getWritablePath() const {
    std::string dir = writableDir_;
    if (dir.empty()) {
        // No front end set one: a private folder under the temporary directory, never the resources.
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. The user id keeps users of one machine apart: id 1000
        // without TMPDIR gives "/tmp/eng-writable-1000".
        dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/eng-writable-" + std::to_string(::getuid());
    }
    dir = withSlash(dir);
    MakeDirectories(dir);
    return dir;
}

bool FileUtils::isFileExist(const std::string& path) const {
    return isRegularFile(fullPathForFilename(path));
}

// Data gathers in a local string and is swapped into out only after a complete read, so on failure
// out is empty, never partial.
bool FileUtils::getFileData(const std::string& path, std::string& out, size_t maxBytes) const {
    out.clear();
    const std::string full = fullPathForFilename(path);
    if (!isRegularFile(full)) return false;
    FILE* file = std::fopen(full.c_str(), "rb");
    if (!file) return false;
    std::string data;
    char buffer[64 * 1024];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(buffer, 1, sizeof buffer, file);
        // A zero read means either end of file or an error; only ferror tells them apart.
        if (n == 0) {
            ok = !std::ferror(file);
            break;
        }
        // Checked before appending, so a file of exactly maxBytes still passes and one byte more
        // fails the whole read.
        if (data.size() + n > maxBytes) {
            ok = false;
            break;
        }
        data.append(buffer, n);
    }
    std::fclose(file);
    if (!ok) return false;
    out.swap(data);
    return true;
}

bool SyncToDisk(int fd) {
#ifdef __EMSCRIPTEN__
    (void)fd;
    return true;
#else
    return ::fsync(fd) == 0;
#endif
}

// Syncing a file does not by itself make its name in the directory durable; this covers the
// directory entry. It is best effort: a directory that cannot be opened is skipped silently.
void SyncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    SyncToDisk(fd);
    ::close(fd);
}

bool MakeDirectories(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    // Asks for the end state because create_directories also returns false when the directory
    // already exists. The error_code overloads keep failures from throwing.
    return std::filesystem::is_directory(dir, error);
}

} // namespace eng
