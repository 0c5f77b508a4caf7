// The WebSocket frame reader: fed a client's bytes whole or in two chunks at a point the input picks,
// it reports the same events and the same verdict, never holds more than a message and a frame head,
// and delivers only messages within the cap and control frames within theirs.
#include "server/WebSocketFrame.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {
constexpr size_t kCap = 300;

std::string Run(const uint8_t* data, size_t size, size_t split) {
    websocket::Reader reader(kCap);
    std::string log;
    const auto sink = [&](const websocket::Event& event) {
        const size_t limit = event.kind == websocket::OpBinary ? kCap : websocket::kMaxControlPayload;
        if (event.length > limit) std::abort();
        log += std::to_string(event.kind) + ":" + std::to_string(event.closeCode) + ":" +
               std::string(reinterpret_cast<const char*>(event.data), event.length) + ";";
    };
    bool ok = reader.Feed(data, split, sink);
    if (reader.PendingBytes() > kCap + 14 + websocket::kMaxControlPayload) std::abort();
    if (ok) ok = reader.Feed(data + split, size - split, sink);
    if (reader.PendingBytes() > kCap + 14 + websocket::kMaxControlPayload) std::abort();
    if (!ok && reader.ErrorCode() == 0) std::abort();
    return log + (ok ? "ok" : "error " + std::to_string(reader.ErrorCode()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t split = data[0] % size;
    if (Run(data + 1, size - 1, 0) != Run(data + 1, size - 1, split > 0 ? split - 1 : 0)) std::abort();
    return 0;
}
