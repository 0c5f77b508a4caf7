/*
 * Queues a connection's outgoing bytes and writes them as the socket takes them. Pending data is
 * the unsent part of output_ followed by that of shared_, and the queueing methods keep this order
 * by calling StartAppending before they add to output_. On a WebSocket each frame is wrapped in a
 * binary message. Flush may stop midway and picks up at the same offsets on the next call.
 */
#include "server/ServerConnection.h"

#include <sys/socket.h>

#include <cerrno>

void ServerConnection::StartAppending() {
    if (sent_ == output_.size()) {
        output_.clear();
        sent_ = 0;
    }
    // Whatever comes now goes after the shared frame's rest, so that rest moves into output_.
    if (shared_) {
        output_.insert(output_.end(), shared_->begin() + static_cast<std::ptrdiff_t>(sharedSent_),
                       shared_->end());
        shared_.reset();
        sharedSent_ = 0;
    }
}

void ServerConnection::QueueFrame(const std::vector<uint8_t>& body) {
    StartAppending();
    if (!webSocket_) {
        writer_.Append(body.data(), body.size(), output_);
        return;
    }
    // Built apart first, because the message header in front of the frame needs its length.
    std::vector<uint8_t> frame;
    writer_.Append(body.data(), body.size(), frame);
    websocket::AppendFrame(websocket::OpBinary, frame.data(), frame.size(), output_);
}

void ServerConnection::QueueFramed(const std::vector<uint8_t>& frame) {
    if (!webSocket_) {
        QueueRaw(frame.data(), frame.size());
        return;
    }
    StartAppending();
    websocket::AppendFrame(websocket::OpBinary, frame.data(), frame.size(), output_);
}

void ServerConnection::QueueShared(std::shared_ptr<const std::vector<uint8_t>> frame) {
    // A message header or a second pending frame rules out sending in place, so the bytes are
    // copied into output_.
    if (webSocket_ || shared_) {
        QueueFramed(*frame);
        return;
    }
    shared_ = std::move(frame);
    sharedSent_ = 0;
}

void ServerConnection::QueueRaw(const uint8_t* data, size_t length) {
    StartAppending();
    output_.insert(output_.end(), data, data + length);
}

void ServerConnection::QueueWebSocketClose(uint16_t code) {
    if (closeSent_) return;
    closeSent_ = true;
    std::vector<uint8_t> frame;
    websocket::AppendClose(code, frame);
    QueueRaw(frame.data(), frame.size());
}

bool ServerConnection::Flush() {
    while (HasOutput()) {
        const bool fromOutput = sent_ < output_.size();
        const uint8_t* from = fromOutput ? output_.data() + sent_ : shared_->data() + sharedSent_;
        const size_t length = fromOutput ? output_.size() - sent_ : shared_->size() - sharedSent_;
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process.
        const ssize_t n = send(fd_, from, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            (fromOutput ? sent_ : sharedSent_) += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full socket buffer is no failure: the rest stays queued, and HasOutput stays true.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
    output_.clear();
    sent_ = 0;
    shared_.reset();
    sharedSent_ = 0;
    return true;
}
