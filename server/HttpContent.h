#pragma once
// The files the HTTP side serves: "/fernwild/ad_info/NAME" and "/fernwild/app_info/NAME" map to
// ad_info/NAME and app_info/NAME below the content directory. NAME is one plain file name (letters,
// digits, '-', '_', '.', never ".."), so no request can reach outside; a symbolic link, to a folder or a
// file, is never followed.
// With a web directory, "/" is its index.html and "/NAME" its file NAME (the web game's page); a client
// that accepts gzip gets NAME.gz where the build made one.
// A file's reply carries validators (ETag, Last-Modified) and is answered 304 when the client's copy
// is current. A name with a content hash in it ("marrowgate.3f2a9c1b.wasm": a part of 8 or more hex
// digits between dots) never changes its bytes and is cached for a year; every other file (index.html)
// is revalidated on each use.
// A GET may ask for one byte range of a file (a download resumed): it gets that part of the copy it
// would be sent whole (the .gz one too), as long as its If-Range, if any, names that copy's ETag.
#include "server/HttpOutput.h"
#include "server/HttpRange.h"

#include <cstddef>
#include <memory>
#include <string>

struct HttpRequest;

struct HttpReply {
    int status = 200;
    std::string contentType;
    std::string contentEncoding; // "gzip" or empty
    std::string body;
    std::shared_ptr<const HttpFile> file; // streamed in place of body when set
    ByteRange range;                      // Part: only that part of file is sent (a 206)
    std::string headerLines;              // extra header lines, each ending in CRLF
    std::string cacheControl = "no-cache";
    std::string etag;         // with its quotes; empty: none
    std::string lastModified; // an HTTP date; empty: none
    uint64_t BodyLength() const {
        if (!file) return body.size();
        return range.kind == ByteRange::Kind::Part ? range.Length() : file->size;
    }
};

class HttpContent {
public:
    static constexpr char kImmutable[] = "public, max-age=31536000, immutable";

    explicit HttpContent(std::string rootDirectory) : root_(std::move(rootDirectory)) {}
    const std::string& Root() const { return root_; }
    // Empty: no web page is served.
    void SetWebRoot(std::string directory) { webRoot_ = std::move(directory); }

    // The relative file for a request target ("ad_info/x.plist"), or empty when none may be served.
    static std::string MapTarget(const std::string& target);
    // The web directory's file for a request target ("index.html" for "/"), or empty.
    static std::string MapWebTarget(const std::string& target);
    static const char* ContentTypeFor(const std::string& name);
    // Opens the file for a GET; 404 when it is absent or not a regular file with one name.
    HttpReply Get(const std::string& target, bool acceptsGzip = false) const;
    // Turns a file's 200 into 304 when the request's If-None-Match or If-Modified-Since says the
    // client's copy is current.
    static void AnswerConditional(const HttpRequest& request, HttpReply& reply);
    // Marks a file's reply as one that takes ranges, and turns a GET's 200 into 206 (or 416) when the
    // request asks for a single range of it and its If-Range, if any, is this copy's ETag.
    static void AnswerRange(const HttpRequest& request, HttpReply& reply);
    // Whether a file name carries a content hash.
    static bool IsHashedName(const std::string& name);
    // RFC 9110's IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT"), and back; -1 when it is not one.
    static std::string HttpDate(int64_t seconds);
    static int64_t ParseHttpDate(const std::string& text);

private:
    std::string root_;
    std::string webRoot_;
};
