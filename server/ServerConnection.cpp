#include "server/ServerConnection.h"

#include <sys/socket.h>

#include <cerrno>

void ServerConnection::QueueFrame(const std::vector<uint8_t>& body) {
    if (sent_ == output_.size()) {
        output_.clear();
        sent_ = 0;
    }
    if (!webSocket_) {
        writer_.Append(body.data(), body.size(), output_);
        return;
    }
    std::vector<uint8_t> frame;
    writer_.Append(body.data(), body.size(), frame);
    websocket::AppendFrame(websocket::OpBinary, frame.data(), frame.size(), output_);
}

void ServerConnection::QueueFramed(const std::vector<uint8_t>& frame) {
    if (!webSocket_) {
        QueueRaw(frame.data(), frame.size());
        return;
    }
    if (sent_ == output_.size()) {
        output_.clear();
        sent_ = 0;
    }
    websocket::AppendFrame(websocket::OpBinary, frame.data(), frame.size(), output_);
}

void ServerConnection::QueueRaw(const uint8_t* data, size_t length) {
    if (sent_ == output_.size()) {
        output_.clear();
        sent_ = 0;
    }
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
    while (sent_ < output_.size()) {
        const ssize_t n =
            send(fd_, output_.data() + sent_, output_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        return false;
    }
    output_.clear();
    sent_ = 0;
    return true;
}
