#pragma once
// What one HTTP connection still has to send, in order: bytes (heads and small bodies) and open files.
// A file goes from the page cache to the socket (sendfile) a bounded piece at a time, so what a
// connection holds in memory does not grow with the files it is sent.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

// An open file to serve: what fstat said of it when it was opened. Closes on destruction.
struct HttpFile {
    HttpFile(int descriptor, uint64_t length, int64_t mtimeSeconds, int64_t mtimeNanos)
        : fd(descriptor), size(length), modifiedSeconds(mtimeSeconds), modifiedNanos(mtimeNanos) {}
    ~HttpFile();
    HttpFile(const HttpFile&) = delete;
    HttpFile& operator=(const HttpFile&) = delete;
    int fd;
    uint64_t size;
    int64_t modifiedSeconds;
    int64_t modifiedNanos;
};

class HttpOutput {
public:
    enum class Result { Drained, Blocked, Broken };

    void Append(const std::string& bytes);
    // The whole file, after what is queued.
    void AppendFile(std::shared_ptr<const HttpFile> file);
    // length bytes of the file from its byte first (a range the client asked for).
    void AppendFile(std::shared_ptr<const HttpFile> file, uint64_t first, uint64_t length);
    // Writes what the socket takes; Broken when the socket failed or a file ended early.
    Result Send(int socket);

    uint64_t Pending() const { return queued_ - sent_; }
    bool Empty() const { return pieces_.empty(); }
    bool HasFile() const;
    // Counted from the connection's first byte: all ever queued, all handed to the kernel.
    uint64_t TotalQueued() const { return queued_; }
    uint64_t TotalSent() const { return sent_; }
    // The memory held for unsent bytes.
    size_t HeldBytes() const;
    // The unsent bytes, leaving this empty; only when no file is queued.
    std::string TakeBytes();

private:
    struct Piece {
        std::string bytes;
        std::shared_ptr<const HttpFile> file;
        uint64_t offset = 0;     // sent so far of this piece
        uint64_t fileFirst = 0;  // where in the file the piece starts
        uint64_t fileLength = 0; // how much of the file it is
        uint64_t Length() const { return file ? fileLength : bytes.size(); }
    };
    std::deque<Piece> pieces_;
    uint64_t queued_ = 0;
    uint64_t sent_ = 0;
};
