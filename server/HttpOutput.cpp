/*
 * Queues a connection's replies as pieces of bytes or file ranges and writes them to the socket in
 * order. Appending adds to queued_ and each successful write adds to sent_, so their difference is
 * what is still unsent. Send works on the front piece until the queue drains, the socket is full
 * or something fails; after Blocked, a later call resumes at the piece's saved offset.
 */
#include "server/HttpOutput.h"

#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {
// One sendfile at a time moves at most this much, so one fast client does not hold the loop.
constexpr uint64_t kFilePiece = 256 * 1024;
} // namespace

HttpFile::~HttpFile() {
    if (fd >= 0) ::close(fd);
}

void HttpOutput::Append(const std::string& bytes) {
    // An empty piece would make send return 0, which the loop in Send does not count as progress.
    if (bytes.empty()) return;
    queued_ += bytes.size();
    // Joining a half-sent piece is fine: its offset stays and only its length grows.
    if (!pieces_.empty() && !pieces_.back().file) {
        pieces_.back().bytes += bytes;
        return;
    }
    Piece piece;
    piece.bytes = bytes;
    pieces_.push_back(std::move(piece));
}

void HttpOutput::AppendFile(std::shared_ptr<const HttpFile> file) {
    if (!file) return;
    // Read before the move below, which may empty the pointer first.
    const uint64_t size = file->size;
    AppendFile(std::move(file), 0, size);
}

void HttpOutput::AppendFile(std::shared_ptr<const HttpFile> file, uint64_t first, uint64_t length) {
    if (!file || length == 0) return;
    queued_ += length;
    Piece piece;
    piece.file = std::move(file);
    piece.fileFirst = first;
    piece.fileLength = length;
    pieces_.push_back(std::move(piece));
}

HttpOutput::Result HttpOutput::Send(int socket) {
    while (!pieces_.empty()) {
        Piece& piece = pieces_.front();
        const uint64_t left = piece.Length() - piece.offset;
        ssize_t n;
        if (piece.file) {
            // With fileFirst 1000 and offset 300 this reads from byte 1300. Passing &at leaves the
            // descriptor's own position alone, so connections can share one HttpFile.
            off_t at = static_cast<off_t>(piece.fileFirst + piece.offset);
            n = sendfile(socket, piece.file->fd, &at, static_cast<size_t>(std::min(left, kFilePiece)));
            if (n == 0) return Result::Broken; // the file shrank under us: its length was promised
        } else {
            // A head goes out with the start of the file behind it.
            const int more = pieces_.size() > 1 ? MSG_MORE : 0;
            n = send(socket, piece.bytes.data() + piece.offset, static_cast<size_t>(left),
                     MSG_NOSIGNAL | more);
        }
        if (n > 0) {
            piece.offset += static_cast<uint64_t>(n);
            sent_ += static_cast<uint64_t>(n);
            if (piece.offset == piece.Length()) pieces_.pop_front();
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return Result::Blocked;
        return Result::Broken;
    }
    return Result::Drained;
}

bool HttpOutput::HasFile() const {
    return std::any_of(pieces_.begin(), pieces_.end(),
                       [](const Piece& piece) { return piece.file != nullptr; });
}

size_t HttpOutput::HeldBytes() const {
    size_t total = 0;
    // Capacity, not size: sent bytes stay in memory until their piece is popped.
    for (const Piece& piece : pieces_) total += piece.bytes.capacity();
    return total;
}

std::string HttpOutput::TakeBytes() {
    std::string rest;
    for (Piece& piece : pieces_)
        if (!piece.file) rest += piece.bytes.substr(piece.offset);
    // Counts the taken bytes as sent, so Pending() becomes 0.
    sent_ = queued_;
    pieces_.clear();
    return rest;
}
