/*
 * Request targets become file names, names become open files, and files become replies with
 * validators. Get does this by descriptor, checking what was really opened rather than the path,
 * and picks the gzip copy of a web file where it may. AnswerConditional and then AnswerRange
 * narrow a finished 200 to a 304, 206 or 416; both leave a reply alone unless it is a 200 with a
 * file. Nothing is kept between requests, so a replaced file is seen on the next one.
 */
#include "server/HttpContent.h"

#include "protocol/DownloadNames.h"

#include "server/HttpRequest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>

namespace {
bool EndsWith(const std::string& text, const char* suffix) {
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}
} // namespace

std::string HttpContent::MapTarget(const std::string& target) {
    // Without a '?', find gives npos and substr keeps the whole target. A target
    // "/fernwild/ad_info/x.plist?v=1" comes out as "ad_info/x.plist".
    std::string path = target.substr(0, target.find('?'));
    static const char* const kFolders[] = {"ad_info", "app_info"};
    for (const char* folder : kFolders) {
        const std::string prefix = std::string("/fernwild/") + folder + "/";
        if (path.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string name = path.substr(prefix.size());
        // The prefix decides the folder, so a bad name ends the search instead of trying the other
        // folder.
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
    // The name check covers what follows the first slash only, so a nested path such as "/a/b" has
    // to fail on its second slash.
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
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The regular file behind fd with only this one name; takes fd (closed on failure).
std::shared_ptr<const HttpFile> OpenedFile(int fd) {
    // Callers pass the result of openat straight in, so a failed open arrives here as -1.
    if (fd < 0) return nullptr;
    struct stat info {};
    // A second name for a file may be one from outside the folder: only files with one name are served.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<const HttpFile>(fd, static_cast<uint64_t>(info.st_size), info.st_mtim.tv_sec,
                                            info.st_mtim.tv_nsec);
}

// NAME inside the directory, never through a symbolic link.
int OpenIn(const std::string& directory, const std::string& name) {
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return -1;
    // O_NONBLOCK matters for a FIFO: opening one to read would otherwise wait for a writer, and
    // OpenedFile can refuse it only after the open.
    const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(dirFd);
    return fd;
}

std::string Hex(uint64_t value) {
    // 64 bits take at most 16 hex digits, plus the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// Whether one entity tag of an If-None-Match list equals ours, by the weak comparison a GET uses.
bool TagListMatches(const std::string& list, const std::string& etag) {
    // A weak tag differs from a strong one only by its W/ prefix, so dropping it on both sides
    // gives the weak comparison.
    const auto strip = [](std::string tag) { return tag.compare(0, 2, "W/") == 0 ? tag.substr(2) : tag; };
    const std::string ours = strip(etag);
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) end = list.size();
        std::string item = list.substr(at, end - at);
        // An item of blanks alone is emptied here by npos; the next erase then starts at npos + 1,
        // which wraps to 0 and is valid on an empty string.
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        if (item == "*" || strip(item) == ours) return true;
        at = end + 1;
    }
    return false;
}
} // namespace

bool HttpContent::IsHashedName(const std::string& name) {
    // The first part is the name and the last its type: a hash is one of the parts between.
    const size_t first = name.find('.');
    const size_t last = name.rfind('.');
    // No dot, or just one as in "index.html", leaves no part in between.
    if (first == std::string::npos || first == last) return false;
    size_t at = first + 1;
    while (at < last) {
        const size_t end = name.find('.', at);
        const std::string part = name.substr(at, end - at);
        // In "marrowgate.3f2a9c1b.wasm" the dots are at 10 and 19, so the part is the 8 characters
        // from 11 to 18 and passes. The dot at last also guarantees that each find in this loop
        // succeeds.
        if (part.size() >= 8 && std::all_of(part.begin(), part.end(), [](unsigned char c) {
                return std::isdigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
            }))
            return true;
        at = end + 1;
    }
    return false;
}

std::string HttpContent::HttpDate(int64_t seconds) {
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[40];
    // Day and month names come from the tables above, since HTTP wants them in English whatever
    // the locale.
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday], utc.tm_mday,
                  kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

int64_t HttpContent::ParseHttpDate(const std::string& text) {
    char day[4] = {}, month[4] = {};
    int mday = 0, year = 0, hour = 0, minute = 0, second = 0, length = 0;
    // %n is not counted among the 7 conversions and is stored only once " GMT" has matched, so a
    // length of 29 proves that the tail was there and nothing followed it.
    if (text.size() != 29 ||
        std::sscanf(text.c_str(), "%3s, %2d %3s %4d %2d:%2d:%2d GMT%n", day, &mday, month, &year, &hour,
                    &minute, &second, &length) != 7 ||
        length != 29)
        return -1;
    const auto* found = std::find_if(std::begin(kMonths), std::end(kMonths),
                                     [&](const char* name) { return std::strcmp(name, month) == 0; });
    // Second 60 admits a leap second. A day its month lacks gets through, and timegm carries it
    // over: 31 Feb becomes a day in early March.
    if (found == std::end(kMonths) || mday < 1 || mday > 31 || hour > 23 || minute > 59 || second > 60)
        return -1;
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = static_cast<int>(found - std::begin(kMonths));
    utc.tm_mday = mday;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    return static_cast<int64_t>(timegm(&utc));
}

void HttpContent::AnswerConditional(const HttpRequest& request, HttpReply& reply) {
    if (reply.status != 200 || !reply.file) return;
    bool current = false;
    // If-None-Match takes precedence: when it is present, If-Modified-Since is not looked at, even
    // if no tag matched.
    if (const std::string* tags = request.Header("if-none-match")) {
        current = TagListMatches(*tags, reply.etag);
    } else if (const std::string* since = request.Header("if-modified-since")) {
        const int64_t date = ParseHttpDate(*since);
        // An unreadable date is -1 and never makes the copy current, so the client gets the whole
        // file.
        current = date >= 0 && reply.file->modifiedSeconds <= date;
    }
    if (!current) return;
    reply.status = 304;
    // The validators and header lines stay on the 304; only the content goes.
    reply.file.reset();
    reply.body.clear();
}

void HttpContent::AnswerRange(const HttpRequest& request, HttpReply& reply) {
    if (reply.status != 200 || !reply.file) return;
    // Added before the Range header is looked at, so that a full reply also tells the client it
    // may resume later.
    reply.headerLines += "Accept-Ranges: bytes\r\n";
    const std::string* asked = request.Header("range");
    // A repeated Range header is ignored as a whole, which leaves the plain 200.
    if (!asked || request.method != "GET" || request.HeaderCount("range") != 1) return;
    // If-Range compares strongly, and only with an entity tag: a date is never a strong enough proof
    // that the client's part came from these bytes, so it gets the whole file.
    if (const std::string* condition = request.Header("if-range"))
        if (*condition != reply.etag || reply.etag.compare(0, 2, "W/") == 0) return;
    // Taken now because the 416 branch lets go of the file before it writes the size.
    const uint64_t size = reply.file->size;
    const ByteRange range = ByteRange::Parse(*asked, size);
    if (range.kind == ByteRange::Kind::Whole) return;
    if (range.kind == ByteRange::Kind::Unsatisfiable) {
        reply.status = 416;
        // With the file gone, BodyLength counts the short text instead. The encoding is cleared
        // too, since that text is not gzip even if the file was.
        reply.file.reset();
        reply.contentType = "text/plain; charset=utf-8";
        reply.contentEncoding.clear();
        reply.body = "range not satisfiable\n";
        reply.headerLines += "Content-Range: bytes */" + std::to_string(size) + "\r\n";
        return;
    }
    reply.status = 206;
    reply.range = range;
    // Both ends are inclusive: first 0 and last 99 of 1000 bytes read "bytes 0-99/1000".
    reply.headerLines += "Content-Range: bytes " + std::to_string(range.first) + "-" +
                         std::to_string(range.last) + "/" + std::to_string(size) + "\r\n";
}

HttpReply HttpContent::Get(const std::string& target, bool acceptsGzip) const {
    HttpReply reply;
    // The reply starts as a 404, so each early return below is already a complete answer.
    reply.status = 404;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = "not found\n";
    std::shared_ptr<const HttpFile> file;
    std::string name;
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
        file = OpenedFile(
            ::openat(folderFd, relative.c_str() + slash + 1, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        ::close(folderFd);
        if (!file) return reply;
        name = relative.substr(slash + 1);
    } else {
        // Reached only when the target lies in neither content folder; without a web root the name
        // stays empty and the 404 stands.
        name = webRoot_.empty() ? std::string() : MapWebTarget(target);
        if (name.empty()) return reply;
        // A target that itself ends in ".gz" is sent as it is, with no Content-Encoding and no
        // search for a ".gz.gz".
        if (acceptsGzip && !EndsWith(name, ".gz")) file = OpenedFile(OpenIn(webRoot_, name + ".gz"));
        if (file)
            reply.contentEncoding = "gzip";
        else if (!(file = OpenedFile(OpenIn(webRoot_, name))))
            return reply;
        // Which copy a client gets depends on what it accepts: caches must keep them apart.
        reply.headerLines = "Vary: Accept-Encoding\r\n";
    }
    reply.status = 200;
    // The name is still the one asked for, so a gzip copy of a .wasm file is typed
    // application/wasm, not as an archive.
    reply.contentType = ContentTypeFor(name);
    reply.body.clear();
    // Size, seconds and nanoseconds in hex: 255 bytes changed at second 16 give "ff-10.0", and the
    // gzip copy adds "-gz". The suffix keeps the two copies apart even if the numbers agree, so a
    // resumed download cannot mix them. There is no W/ prefix, which AnswerRange needs to accept
    // the tag in If-Range.
    reply.etag = "\"" + Hex(file->size) + "-" + Hex(static_cast<uint64_t>(file->modifiedSeconds)) + "." +
                 Hex(static_cast<uint64_t>(file->modifiedNanos)) +
                 (reply.contentEncoding.empty() ? "" : "-gz") + "\"";
    reply.lastModified = HttpDate(file->modifiedSeconds);
    if (IsHashedName(name)) reply.cacheControl = kImmutable;
    // Moved last, because the tag and the date above are read from it.
    reply.file = std::move(file);
    return reply;
}
