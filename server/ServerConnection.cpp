#include "server/ServerConnection.h"

#include <sys/socket.h>

#include <cerrno>

void ServerConnection::QueueFrame(const std::vector<uint8_t>& body) {
    if (sent_ == output_.size()) {
        output_.clear();
        sent_ = 0;
    }
    writer_.Append(body.data(), body.size(), output_);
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
