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

const char* HttpContent::ContentTypeFor(const std::string& name) {
    if (EndsWith(name, ".plist")) return "application/x-plist";
    if (EndsWith(name, ".png")) return "image/png";
    if (EndsWith(name, ".txt") || EndsWith(name, ".md5")) return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

HttpReply HttpContent::Get(const std::string& target) const {
    HttpReply reply;
    reply.status = 404;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = "not found\n";
    const std::string relative = MapTarget(target);
    if (relative.empty()) return reply;
    // Component by component, refusing a link at each step: a folder linked elsewhere serves nothing.
    const size_t slash = relative.find('/');
    const int rootFd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) return reply;
    const int folderFd =
        ::openat(rootFd, relative.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(rootFd);
    if (folderFd < 0) return reply;
    const int fd =
        ::openat(folderFd, relative.c_str() + slash + 1, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(folderFd);
    if (fd < 0) return reply;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<size_t>(info.st_size) > kMaxFileBytes) {
        ::close(fd);
        return reply;
    }
    std::string body(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    while (got < body.size()) {
        const ssize_t n = ::read(fd, body.data() + got, body.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != body.size()) return reply;
    reply.status = 200;
    reply.contentType = ContentTypeFor(relative);
    reply.body = std::move(body);
    return reply;
}
