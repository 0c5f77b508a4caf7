#pragma once
// The files the HTTP side serves: "/fernwild/ad_info/NAME" and "/fernwild/app_info/NAME" map to
// ad_info/NAME and app_info/NAME below the content directory. NAME is one plain file name (letters,
// digits, '-', '_', '.', never ".."), so no request can reach outside; a symbolic link, to a folder or a
// file, is never followed.
// With a web directory, "/" is its index.html and "/NAME" its file NAME (the web game's page); a client
// that accepts gzip gets NAME.gz where the build made one.
#include <cstddef>
#include <string>

struct HttpReply {
    int status = 200;
    std::string contentType;
    std::string contentEncoding; // "gzip" or empty
    std::string body;
    std::string headerLines; // extra header lines, each ending in CRLF
};

class HttpContent {
public:
    static constexpr size_t kMaxFileBytes = 4u << 20;
    // The web game's module is larger than any download of the game's own.
    static constexpr size_t kMaxWebFileBytes = 64u << 20;

    explicit HttpContent(std::string rootDirectory) : root_(std::move(rootDirectory)) {}
    const std::string& Root() const { return root_; }
    // Empty: no web page is served.
    void SetWebRoot(std::string directory) { webRoot_ = std::move(directory); }

    // The relative file for a request target ("ad_info/x.plist"), or empty when none may be served.
    static std::string MapTarget(const std::string& target);
    // The web directory's file for a request target ("index.html" for "/"), or empty.
    static std::string MapWebTarget(const std::string& target);
    static const char* ContentTypeFor(const std::string& name);
    // Reads the file for a GET; 404 when it is absent, not a regular file or too large.
    HttpReply Get(const std::string& target, bool acceptsGzip = false) const;

private:
    std::string root_;
    std::string webRoot_;
};
