/*
 * Turns the bytes at the start of data into a request head in two passes. The first cuts them into
 * lines up to the blank line that ends the head; the second splits the request line and the
 * headers and refuses what breaks the grammar. No progress is kept between calls, so after
 * Incomplete the caller passes the same bytes again with more behind them. Incomplete and TooLarge
 * leave out and consumed untouched, while Bad may leave out half filled.
 */
#include "server/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {
std::string Lower(std::string text) {
    // tolower is undefined for negative values, so bytes from 0x80 up must pass as unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

bool IsToken(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_' || c == '!' || c == '#' || c == '$' || c == '%' ||
               c == '&' || c == '\'' || c == '*' || c == '+' || c == '.' || c == '^' || c == '`' ||
               c == '|' || c == '~';
    });
}
} // namespace

HttpRequest::Parse HttpRequest::ParseHead(const std::string& data, HttpRequest& out, size_t& consumed) {
    // Lines end in CRLF or a bare LF, as HTTP allows; a CR anywhere else is refused. Empty lines before
    // the request line (a stray CRLF after the previous request) are skipped.
    std::vector<std::string> lines;
    size_t at = 0;
    for (;;) {
        const size_t lf = data.find('\n', at);
        if (lf == std::string::npos) return data.size() > kMaxHeadBytes ? Parse::TooLarge : Parse::Incomplete;
        // The limit counts skipped empty lines and line ends too: a line feed at index 8191 makes
        // 8192 bytes and still fits.
        if (lf + 1 > kMaxHeadBytes) return Parse::TooLarge;
        std::string line = data.substr(at, lf - at);
        at = lf + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\r') != std::string::npos) {
            consumed = at;
            return Parse::Bad;
        }
        if (!line.empty())
            lines.push_back(std::move(line));
        else if (!lines.empty())
            break;
    }
    consumed = at;
    out = HttpRequest();

    const std::string& line = lines.front();
    const size_t sp1 = line.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    // Exactly two spaces may occur. In "GET /a HTTP/1.1" they stand at 3 and 6, so the target is
    // the 2 characters from index 4.
    if (sp2 == std::string::npos || line.find(' ', sp2 + 1) != std::string::npos) return Parse::Bad;
    out.method = line.substr(0, sp1);
    out.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string version = line.substr(sp2 + 1);
    if (!IsToken(out.method) || out.target.empty()) return Parse::Bad;
    if (version == "HTTP/1.1")
        out.minorVersion = 1;
    else if (version == "HTTP/1.0")
        out.minorVersion = 0;
    else
        return Parse::Bad;
    for (unsigned char c : out.target)
        if (c <= 0x20 || c >= 0x7f) return Parse::Bad;
    // Set before the headers are read, since a Connection header may overrule the version's
    // default.
    out.keepAlive = out.minorVersion == 1;

    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& header = lines[i];
        const size_t colon = header.find(':');
        // The token check also refuses a space before the colon and a folded line, which starts
        // with a blank.
        if (colon == std::string::npos || !IsToken(header.substr(0, colon))) return Parse::Bad;
        const std::string name = Lower(header.substr(0, colon));
        out.headers.emplace_back(name, Trim(header.substr(colon + 1)));
        const std::string value = Lower(out.headers.back().second);
        if (name == "connection") {
            if (value.find("close") != std::string::npos) out.keepAlive = false;
            if (value.find("keep-alive") != std::string::npos && out.minorVersion == 0) out.keepAlive = true;
        } else if (name == "content-length") {
            if (value.empty() || !std::all_of(value.begin(), value.end(), ::isdigit)) return Parse::Bad;
            // Looking for a nonzero digit instead of converting means no length can overflow;
            // "000" counts as no body.
            if (value.find_first_not_of('0') != std::string::npos) out.hasBody = true;
        } else if (name == "transfer-encoding") {
            out.hasBody = true;
        } else if (name == "accept-encoding") {
            out.acceptsGzip = value.find("gzip") != std::string::npos;
        }
    }
    return Parse::Complete;
}
