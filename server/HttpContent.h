#pragma once
// The files the HTTP side serves: "/fernwild/ad_info/NAME" and "/fernwild/app_info/NAME" map to
// ad_info/NAME and app_info/NAME below the content directory. NAME is one plain file name (letters,
// digits, '-', '_', '.', never ".."), so no request can reach outside; a symbolic link, to a folder or a
// file, is never followed.
#include <cstddef>
#include <string>

struct HttpReply {
    int status = 200;
    std::string contentType;
    std::string body;
};

class HttpContent {
public:
    static constexpr size_t kMaxFileBytes = 4u << 20;

    explicit HttpContent(std::string rootDirectory) : root_(std::move(rootDirectory)) {}
    const std::string& Root() const { return root_; }

    // The relative file for a request target ("ad_info/x.plist"), or empty when none may be served.
    static std::string MapTarget(const std::string& target);
    static const char* ContentTypeFor(const std::string& name);
    // Reads the file for a GET; 404 when it is absent, not a regular file or too large.
    HttpReply Get(const std::string& target) const;

private:
    std::string root_;
};
