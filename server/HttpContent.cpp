#include "server/HttpContent.h"

#include "protocol/DownloadNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool EndsWith(const std::string& text, const char* suffix) {
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}
} // namespace

std::string HttpContent::MapTarget(const std::string& target) {
    std::string path = target.substr(0, target.find('?'));
    static const char* const kFolders[] = {"ad_info", "app_info"};
    for (const char* folder : kFolders) {
        const std::string prefix = std::string("/fernwild/") + folder + "/";
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string name = path.substr(prefix.size());
        if (!ads::IsSafeFileName(name)) return {};
        return std::string(folder) + "/" + name;
    }
    return {};
}

std::string HttpContent::MapWebTarget(const std::string& target) {
    const std::string path = target.substr(0, target.find('?'));
    if (path == "/") return "index.html";
    if (path.empty() || path[0] != '/') return {};
    const std::string name = path.substr(1);
    return ads::IsSafeFileName(name) ? name : std::string();
}

const char* HttpContent::ContentTypeFor(const std::string& name) {
    static const struct {
        const char* suffix;
        const char* type;
    } kTypes[] = {
        {".plist", "application/x-plist"},
        {".png", "image/png"},
        {".txt", "text/plain; charset=utf-8"},
        {".md5", "text/plain; charset=utf-8"},
        {".play", "text/plain; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        // Browsers compile a module while it downloads only when it comes as application/wasm.
        {".wasm", "application/wasm"},
        {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"},
        {".json", "application/json"},
    };
    for (const auto& entry : kTypes)
        if (EndsWith(name, entry.suffix)) return entry.type;
    return "application/octet-stream";
}

namespace {
// The whole regular file behind fd (closed here), if it fits the cap.
bool ReadOpenFile(int fd, size_t cap, std::string& body) {
    if (fd < 0) return false;
    struct stat info {};
    // A second name for a file may be one from outside the folder: only files with one name are served.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        static_cast<size_t>(info.st_size) > cap) {
        ::close(fd);
        return false;
    }
    body.assign(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    while (got < body.size()) {
        const ssize_t n = ::read(fd, body.data() + got, body.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    return got == body.size();
}

// NAME inside the directory, never through a symbolic link.
int OpenIn(const std::string& directory, const std::string& name) {
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return -1;
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(dirFd);
    return fd;
}
} // namespace

HttpReply HttpContent::Get(const std::string& target, bool acceptsGzip) const {
    HttpReply reply;
    reply.status = 404;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = "not found\n";
    std::string body;
    const std::string relative = MapTarget(target);
    if (!relative.empty()) {
        // Component by component, refusing a link at each step: a folder linked elsewhere serves nothing.
        const size_t slash = relative.find('/');
        const int rootFd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (rootFd < 0) return reply;
        const int folderFd = ::openat(rootFd, relative.substr(0, slash).c_str(),
                                      O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(rootFd);
        if (folderFd < 0) return reply;
        const int fd =
            ::openat(folderFd, relative.c_str() + slash + 1, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        ::close(folderFd);
        if (!ReadOpenFile(fd, kMaxFileBytes, body)) return reply;
        reply.contentType = ContentTypeFor(relative);
    } else {
        const std::string name = webRoot_.empty() ? std::string() : MapWebTarget(target);
        if (name.empty()) return reply;
        if (acceptsGzip && !EndsWith(name, ".gz") &&
            ReadOpenFile(OpenIn(webRoot_, name + ".gz"), kMaxWebFileBytes, body)) {
            reply.contentEncoding = "gzip";
        } else if (!ReadOpenFile(OpenIn(webRoot_, name), kMaxWebFileBytes, body)) {
            return reply;
        }
        reply.contentType = ContentTypeFor(name);
    }
    reply.status = 200;
    reply.body = std::move(body);
    return reply;
}
