#pragma once
// One HTTP/1.x request head, parsed from the bytes a connection has received so far. Only what a
// static file server needs: method, target, version and the headers that decide keep-alive and bodies.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

struct HttpRequest {
    enum class Parse { Incomplete, Complete, Bad, TooLarge };
    static constexpr size_t kMaxHeadBytes = 8 * 1024;

    std::string method;
    std::string target; // as sent, query included
    int minorVersion = 1;
    bool keepAlive = true;
    bool hasBody = false;     // Content-Length above 0 or any Transfer-Encoding
    bool acceptsGzip = false; // Accept-Encoding names gzip
    // Every header in order: name in lower case, value trimmed and as sent.
    std::vector<std::pair<std::string, std::string>> headers;

    // The first header of that lower-case name, or null.
    const std::string* Header(const std::string& name) const {
        for (const auto& [key, value] : headers)
            if (key == name) return &value;
        return nullptr;
    }
    // Every header of that lower-case name, joined by commas in order: a list header as one value.
    std::string JoinedHeader(const std::string& name) const {
        std::string joined;
        for (const auto& [key, value] : headers)
            if (key == name) joined += (joined.empty() ? "" : ",") + value;
        return joined;
    }
    size_t HeaderCount(const std::string& name) const {
        size_t count = 0;
        for (const auto& header : headers) count += header.first == name;
        return count;
    }

    // Parses the head at the start of data; consumed is its length with the blank line.
    static Parse ParseHead(const std::string& data, HttpRequest& out, size_t& consumed);
};
