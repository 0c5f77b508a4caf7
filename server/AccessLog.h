#pragma once
// The request log on standard error: one line per HTTP request, WebSocket and game request, with the
// time, the client's address and what happened; as text or, with --log-format json, one JSON object a
// line. It never holds an account ID: callers pass paths without their query and summaries of their
// own making.
#include <cstdint>
#include <string>

enum class LogFormat { Text, Json };

struct AccessEntry {
    const char* kind = "http"; // http, ws or game
    std::string client;
    std::string method; // HTTP only
    std::string path;   // HTTP only, without the query
    int status = 0;     // HTTP only
    uint64_t bytes = 0; // HTTP only: sent, head included
    double durationMs = 0;
    std::string summary; // game and ws: what the request was and how it ended
};

class AccessLog {
public:
    void SetFormat(LogFormat format) { format_ = format; }
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    bool Quiet() const { return quiet_; }
    void Write(const AccessEntry& entry) const;
    // The line as written, without its newline.
    std::string Format(const AccessEntry& entry, int64_t unixMillis) const;
    static std::string JsonString(const std::string& text);

private:
    LogFormat format_ = LogFormat::Text;
    bool quiet_ = false;
};
