/*
 * Settles the base addresses for downloads and the games site, and decides which listed file names
 * are accepted.
 */
#include "protocol/DownloadNames.h"

#include <utility>

#ifndef MG_DOWNLOAD_HOST
#define MG_DOWNLOAD_HOST "http://127.0.0.1:10080"
#endif
#ifndef MG_GAMES_SITE_HOST
#define MG_GAMES_SITE_HOST "http://127.0.0.1:10080"
#endif

namespace ads {
namespace {
// Removes every slash at the end, not just one, so "host//" becomes "host" and a host of slashes
// alone becomes empty.
std::string WithoutTrailingSlash(std::string host) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    return host;
}
} // namespace

std::string DownloadHostOr(std::string host) {
    return WithoutTrailingSlash(host.empty() ? std::string(MG_DOWNLOAD_HOST) : std::move(host));
}

std::string GamesSiteHost() {
    return WithoutTrailingSlash(MG_GAMES_SITE_HOST);
}

bool IsSafeFileName(const std::string& name) {
    // The ".." test matches anywhere, so "a..b" is refused too.
    if (name.empty() || name.size() > 128) return false;
    // "." names the download directory itself, ".." anything above it.
    if (name == "." || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        if (!plain) return false;
    }
    return true;
}

} // namespace ads
