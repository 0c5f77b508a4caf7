// The WebSocket reader against the frames a client may and may not send, and the handshake's answers.
#include "server/HttpRequest.h"
#include "server/WebSocketFrame.h"
#include "server/WebSocketHandshake.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace websocket;
// A fixed masking key keeps the streams identical from run to run, so a failing case can be
// repeated byte for byte.
const uint8_t kMask[4] = {0x37, 0xfa, 0x21, 0x3d};

// One masked frame, as a client must send it. With fin false the message stays open and a
// continuation frame has to follow.
Bytes Client(Opcode op, const std::string& payload, bool fin = true) {
    Bytes out;
    AppendClientFrame(op, reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), kMask, out, fin);
    return out;
}

// Puts frames back to back in the order given, so that a single chunk can hold several of them.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// What the reader makes of a stream: its events, then "ok" or "error CODE".
std::string Read(const Bytes& stream, size_t cap = 64, size_t chunk = 0) {
    Reader reader(cap);
    std::string log;
    // Writes each event as its opcode number, the close code for a close, then the payload in
    // brackets: 2 is binary, 8 close, 9 ping, 10 pong. A close's payload still includes its two
    // code bytes, which is why they appear in the expected text.
    const auto sink = [&](const Event& e) {
        log += std::to_string(e.kind);
        if (e.kind == OpClose) log += "/" + std::to_string(e.closeCode);
        log += "[" + std::string(reinterpret_cast<const char*>(e.data), e.length) + "] ";
    };
    bool ok = true;
    // Zero means the whole stream in one piece. The 1 for an empty stream keeps the loop's step
    // from being zero.
    if (chunk == 0) chunk = stream.size() ? stream.size() : 1;
    // Feeding stops at the first refusal, since the error code is read right after. The last piece
    // is cut to what is left of the stream.
    for (size_t at = 0; ok && at < stream.size(); at += chunk)
        ok = reader.Feed(stream.data() + at, std::min(chunk, stream.size() - at), sink);
    return log + (ok ? "ok" : "error " + std::to_string(reader.ErrorCode()));
}

// Numbers behind the rows: the bytes 03 e8 are 1000, a code that may be sent, while 03 ed is 1005,
// which only reports that a close carried no code and so is refused on the wire. Control frames
// hold at most 125 payload bytes, so a ping of 126 fails. Two fragments of 40 are each below the
// cap of 64 but make 80 together.
TEST(WebSocketReaderTest, FramesAClientMayAndMayNotSend) {
    Bytes unmasked;
    AppendFrame(OpBinary, reinterpret_cast<const uint8_t*>("abc"), 3, unmasked);
    Bytes rsv = Client(OpBinary, "abc");
    // Sets the first reserved bit, turning the first byte from 0x82 into 0xc2. No extension was
    // agreed that would give the bit a meaning.
    rsv[0] |= 0x40;
    Bytes reserved = Client(OpBinary, "abc");
    // The final-frame bit with opcode 3, which the protocol leaves undefined.
    reserved[0] = 0x83;
    // One byte more than the default cap of Read.
    const std::string big(65, 'x');
    const struct {
        const char* name;
        Bytes stream;
        std::string expected;
    } cases[] = {
        {"binary", Client(OpBinary, "hello"), "2[hello] ok"},
        {"empty binary", Client(OpBinary, ""), "2[] ok"},
        {"fragments with a ping between",
         Join({Client(OpBinary, "ab", false), Client(OpPing, "p"), Client(OpContinuation, "cd", false),
               Client(OpContinuation, "ef")}),
         "9[p] 2[abcdef] ok"},
        {"two messages in one chunk", Join({Client(OpBinary, "a"), Client(OpBinary, "b")}), "2[a] 2[b] ok"},
        {"16-bit length", Client(OpBinary, std::string(60, 'y')), "2[" + std::string(60, 'y') + "] ok"},
        {"pong ignored by nobody", Client(OpPong, "z"), "10[z] ok"},
        {"close with code and reason",
         Client(OpClose, "\x03\xe8"
                         "bye"),
         "8/1000[\x03\xe8"
         "bye] ok"},
        {"close without code", Client(OpClose, ""), "8/1005[] ok"},
        {"nothing read after close", Join({Client(OpClose, ""), Client(OpBinary, "late")}), "8/1005[] ok"},
        {"unmasked", unmasked, "error 1002"},
        {"text", Client(OpText, "hi"), "error 1003"},
        {"reserved bit", rsv, "error 1002"},
        {"reserved opcode", reserved, "error 1002"},
        {"message past the cap", Client(OpBinary, big), "error 1009"},
        {"fragments past the cap",
         Join({Client(OpBinary, std::string(40, 'a'), false), Client(OpContinuation, std::string(40, 'b'))}),
         "error 1009"},
        {"continuation without a start", Client(OpContinuation, "x"), "error 1002"},
        {"new message inside a fragmented one", Join({Client(OpBinary, "a", false), Client(OpBinary, "b")}),
         "error 1002"},
        {"fragmented ping", Client(OpPing, "p", false), "error 1002"},
        {"ping too long", Client(OpPing, std::string(126, 'p')), "error 1002"},
        {"close of one byte", Client(OpClose, "\x03"), "error 1002"},
        {"close with a reserved code", Client(OpClose, "\x03\xed"), "error 1002"},
        {"close with a bad reason", Client(OpClose, "\x03\xe8\xff"), "error 1007"},
        {"error after good frames", Join({Client(OpBinary, "ok"), Client(OpText, "no")}), "2[ok] error 1003"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.stream), c.expected) << c.name;
        // Byte by byte the same, so no state is lost between chunks.
        EXPECT_EQ(Read(c.stream, 64, 1), c.expected) << c.name << ", byte by byte";
    }
}

TEST(WebSocketReaderTest, HugeLengthIsRefusedBeforeItsPayloadArrives) {
    // 0x82 is a final binary frame; 0xff is the mask bit plus 127, which says that eight length
    // bytes follow. They hold 2 to the power 32, and 1, 2, 3, 4 are the masking key. With no
    // payload in the stream, the error can only come from the announced length.
    Bytes head = {0x82, 0xff, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 3, 4}; // 4 GiB announced
    EXPECT_EQ(Read(head, 1 << 16), "error 1009");
    head[2] = 0x80; // top bit set: not a length at all
    EXPECT_EQ(Read(head, 1 << 16), "error 1002");
}

// 300 bytes do not fit the 7-bit length, so the writer has to use the 16-bit form and the reader
// has to understand it.
TEST(WebSocketReaderTest, ServerFramesReadBackOnTheClientSide) {
    Bytes stream;
    const std::string payload(300, 'q');
    AppendFrame(OpBinary, reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), stream);
    AppendClose(kClosePolicy, stream);
    // The false makes this the client's end, where frames arrive without a mask. With the default
    // the same stream would be refused with 1002.
    Reader reader(1024, false);
    std::vector<std::string> seen;
    ASSERT_TRUE(reader.Feed(stream.data(), stream.size(), [&](const Event& e) {
        seen.push_back(std::to_string(e.kind) + ":" + std::to_string(e.length) + ":" +
                       std::to_string(e.closeCode));
    }));
    // A binary event has close code 0. The close event's length of 2 is the code itself, 1008,
    // with no reason after it.
    EXPECT_EQ(seen, (std::vector<std::string>{"2:300:0", "8:2:1008"}));
}

// Builds a request head around a fixed Host line and parses it. Every line in headers must bring
// its own line ending, because only the blank line that ends the head is added here.
HttpRequest Head(const std::string& headers, const std::string& line = "GET /ws HTTP/1.1") {
    HttpRequest request;
    size_t consumed = 0;
    const std::string text = line + "\r\nHost: 127.0.0.1:10080\r\n" + headers + "\r\n";
    EXPECT_EQ(HttpRequest::ParseHead(text, request, consumed), HttpRequest::Parse::Complete) << text;
    return request;
}

TEST(WebSocketHandshakeTest, AnswersFollowTheRequest) {
    // The key and its answer from the protocol's own example.
    EXPECT_EQ(WebSocketAcceptKey("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    const OriginPolicy origins = OriginPolicy::OwnAddress("127.0.0.1", 10080);
    // Connection is a list and the value of Upgrade has capitals, so the good cases also need the
    // tokens to be found within a list and compared without regard to case.
    const std::string upgrade = "Upgrade: WebSocket\r\nConnection: keep-alive, Upgrade\r\n";
    const std::string key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    const std::string v13 = "Sec-WebSocket-Version: 13\r\n";
    const struct {
        const char* name;
        HttpRequest request;
        int status;
    } cases[] = {
        {"good, no origin", Head(upgrade + key + v13), 101},
        {"good, own origin", Head(upgrade + key + v13 + "Origin: http://127.0.0.1:10080\r\n"), 101},
        {"good, localhost", Head(upgrade + key + v13 + "Origin: http://LOCALHOST:10080\r\n"), 101},
        {"other origin", Head(upgrade + key + v13 + "Origin: http://evil.example\r\n"), 403},
        {"own host, other port", Head(upgrade + key + v13 + "Origin: http://127.0.0.1:8000\r\n"), 403},
        {"no upgrade", Head(key + v13), 426},
        {"upgrade to something else", Head("Upgrade: h2c\r\nConnection: Upgrade\r\n" + key + v13), 426},
        {"old version", Head(upgrade + key + "Sec-WebSocket-Version: 8\r\n"), 426},
        {"no key", Head(upgrade + v13), 400},
        {"key of the wrong size", Head(upgrade + "Sec-WebSocket-Key: c2hvcnQ=\r\n" + v13), 400},
        {"HTTP/1.0", Head(upgrade + key + v13, "GET /ws HTTP/1.0"), 400},
        {"HEAD", Head(upgrade + key + v13, "HEAD /ws HTTP/1.1"), 405},
        {"own origin, then another",
         Head(upgrade + key + v13 + "Origin: http://127.0.0.1:10080\r\nOrigin: http://evil.example\r\n"),
         400},
        {"the same origin twice",
         Head(upgrade + key + v13 + "Origin: http://127.0.0.1:10080\r\nOrigin: http://127.0.0.1:10080\r\n"),
         400},
        {"two keys", Head(upgrade + key + key + v13), 400},
    };
    // The order of the checks does not show here, since each refused row breaks one rule: 403 for
    // the origin, 426 for the upgrade or version, 405 for the method, 400 for the rest.
    for (const auto& c : cases) {
        const HttpReply reply = AnswerHandshake(c.request, origins);
        EXPECT_EQ(reply.status, c.status) << c.name;
        if (c.status == 101) {
            EXPECT_NE(reply.headerLines.find("Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"),
                      std::string::npos);
        }
        // A 426 has to name the version that would be accepted, so that a client can try again
        // with it.
        if (c.status == 426) {
            EXPECT_NE(reply.headerLines.find("Sec-WebSocket-Version: 13"), std::string::npos);
        }
    }
    // A copy, so the extra origin does not widen the policy used above. The allowed text has
    // capitals and a closing slash while the request has neither, so both differences must be
    // evened out before comparing.
    OriginPolicy more = origins;
    more.Allow("https://Game.Example/");
    EXPECT_EQ(AnswerHandshake(Head(upgrade + key + v13 + "Origin: https://game.example\r\n"), more).status,
              101);
}

} // namespace
