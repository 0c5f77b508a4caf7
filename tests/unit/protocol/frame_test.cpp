/*
 * Drives the byte scrambling, the frame writer and the frame assembler against each other. A body
 * is wrapped in a 16-byte header and scrambled with a key picked by the header's index byte; the
 * assembler takes the stream in pieces of any size and hands each whole body to a handler. A body
 * with a wrong CRC costs only that frame, while a length out of range closes the assembler for
 * good. Bodies come from a seeded generator, so a failure repeats with the same bytes.
 */
#include "protocol/EncryptDataUtil.h"
#include "protocol/FrameCodec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The same length and seed give the same bytes, so a test can build the expected body a second
// time instead of keeping it.
Bytes MakeBody(size_t length, uint32_t seed) {
    Bytes body(length);
    std::mt19937 rng(seed);
    for (auto& b : body) b = static_cast<uint8_t>(rng());
    return body;
}

Bytes Frame(const Bytes& body, uint8_t index = 7) {
    const uint8_t filler[3] = {0xAA, 0xBB, 0xCC};
    Bytes out;
    CFrameWriter().Append(body.data(), body.size(), index, filler, out);
    return out;
}

// Collects what an assembler delivers.
struct Sink {
    // Bodies are copied inside the callback, so later checks do not depend on the assembler's
    // buffer. The handler holds a pointer to this Sink, which has to outlive it.
    std::vector<Bytes> bodies;
    CFrameAssembler::BodyHandler Handler() {
        return [this](const uint8_t* body, size_t n) { bodies.emplace_back(body, body + n); };
    }
};

TEST(ScrambleTest, EveryIndexRoundTripsAndTableHasNoZero) {
    CEncryptDataUtil util;
    const Bytes original = MakeBody(64, 5);
    for (int index = 0; index < 256; ++index) {
        const uint8_t key = CEncryptDataUtil::TableEntry(static_cast<uint8_t>(index));
        // The remainder is 0 to 254, so the key is 1 to 255. A key of 0 would leave the data as it
        // was under XOR. For index 0 it is 1 + 199 = 200.
        EXPECT_EQ(key, 1 + ((index * 151 + 199) % 255));
        Bytes data = original;
        EXPECT_EQ(util.EncryptData(static_cast<uint8_t>(index), data.data(), data.size()), data.size());
        EXPECT_NE(data, original);
        // XOR with the same key undoes itself, so scrambling twice restores the data.
        util.EncryptData(static_cast<uint8_t>(index), data.data(), data.size());
        EXPECT_EQ(data, original);
    }
}

TEST(FrameWriterTest, HeaderLayout) {
    const Bytes body = MakeBody(26, 1);
    const Bytes frame = Frame(body, 0x42);
    ASSERT_EQ(frame.size(), 16u + 26u);
    EXPECT_EQ(frame[0], 0x42);
    EXPECT_EQ(frame[1], 0xAA);
    EXPECT_EQ(frame[3], 0xCC);
    // The length is little-endian and counts the body alone: 26 is 0x1A, without the 16 header
    // bytes.
    EXPECT_EQ(Bytes(frame.begin() + 4, frame.begin() + 8), (Bytes{0x1A, 0, 0, 0}));
    CCRC crc;
    // This CRC is taken over the plain body, before scrambling.
    const uint32_t bodyCrc = crc.GetCRC(body.data(), body.size());
    EXPECT_EQ(frame[8] | (frame[9] << 8) | (frame[10] << 16) | (uint32_t(frame[11]) << 24), bodyCrc);
    Bytes header(frame.begin(), frame.begin() + 16);
    // The header CRC covers all 16 header bytes with its own four, 12 to 15, set to zero.
    std::fill(header.begin() + 12, header.end(), 0);
    const uint32_t headerCrc = crc.GetCRC(header.data(), 16);
    EXPECT_EQ(frame[12] | (frame[13] << 8) | (frame[14] << 16) | (uint32_t(frame[15]) << 24), headerCrc);
    const uint8_t key = CEncryptDataUtil::TableEntry(0x42);
    for (size_t i = 0; i < body.size(); ++i) ASSERT_EQ(frame[16 + i], body[i] ^ key);
}

// A frame cut in two at every offset, inside the header included, arrives once, when its last byte does.
TEST(FrameAssemblerTest, SplitAtEveryOffset) {
    const Bytes body = MakeBody(40, 2);
    const Bytes frame = Frame(body);
    // At cut 0 the first call gets no bytes and must still succeed; at cut 56 the second one does,
    // and must not deliver the body again.
    for (size_t cut = 0; cut <= frame.size(); ++cut) {
        CFrameAssembler assembler;
        Sink sink;
        ASSERT_TRUE(assembler.Feed(frame.data(), cut, sink.Handler()));
        EXPECT_EQ(sink.bodies.size(), cut == frame.size() ? 1u : 0u) << "cut " << cut;
        ASSERT_TRUE(assembler.Feed(frame.data() + cut, frame.size() - cut, sink.Handler()));
        ASSERT_EQ(sink.bodies.size(), 1u) << "cut " << cut;
        EXPECT_EQ(sink.bodies[0], body);
        EXPECT_EQ(assembler.PendingBytes(), 0u);
    }
}

TEST(FrameAssemblerTest, ByteAtATime) {
    const Bytes body = MakeBody(8, 3);
    const Bytes frame = Frame(body);
    CFrameAssembler assembler;
    Sink sink;
    for (uint8_t b : frame) ASSERT_TRUE(assembler.Feed(&b, 1, sink.Handler()));
    ASSERT_EQ(sink.bodies.size(), 1u);
    EXPECT_EQ(sink.bodies[0], body); // a bare packet header is a valid body
}

TEST(FrameAssemblerTest, SeveralFramesInOneChunkKeepOrderAndTrailingPartial) {
    Bytes stream;
    std::vector<Bytes> bodies;
    for (uint32_t i = 0; i < 4; ++i) {
        bodies.push_back(MakeBody(8 + i * 13, 10 + i));
        const Bytes f = Frame(bodies.back(), static_cast<uint8_t>(i * 60));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    const Bytes tail = Frame(MakeBody(20, 77));
    // Ten bytes end inside the tail's header, before its CRC fields are complete, so they can only
    // wait as pending.
    stream.insert(stream.end(), tail.begin(), tail.begin() + 10);

    CFrameAssembler assembler;
    Sink sink;
    ASSERT_TRUE(assembler.Feed(stream.data(), stream.size(), sink.Handler()));
    EXPECT_EQ(sink.bodies, bodies);
    EXPECT_EQ(assembler.PendingBytes(), 10u);
    ASSERT_TRUE(assembler.Feed(tail.data() + 10, tail.size() - 10, sink.Handler()));
    ASSERT_EQ(sink.bodies.size(), 5u);
    EXPECT_EQ(sink.bodies[4], MakeBody(20, 77));
}

TEST(FrameAssemblerTest, BadCrcIsDroppedAndNextFrameDelivered) {
    const Bytes good = MakeBody(12, 4);
    Bytes bad = Frame(MakeBody(12, 5));
    // Offset 20 is byte 4 of the body. The length field is untouched, so the assembler still knows
    // where the next frame starts.
    bad[20] ^= 0x01; // body byte changed after the CRC was taken
    Bytes stream = bad;
    const Bytes f = Frame(good);
    stream.insert(stream.end(), f.begin(), f.end());

    CFrameAssembler assembler;
    Sink sink;
    ASSERT_TRUE(assembler.Feed(stream.data(), stream.size(), sink.Handler()));
    ASSERT_EQ(sink.bodies.size(), 1u);
    EXPECT_EQ(sink.bodies[0], good);
    EXPECT_EQ(assembler.DroppedFrames(), 1u);
}

TEST(FrameAssemblerTest, HeaderCrcAndFillerAreIgnored) {
    const Bytes body = MakeBody(9, 6);
    // Bytes 0, 4 to 7 and 8 to 11 stay as written: the key index, the length and the body CRC are
    // still needed.
    Bytes frame = Frame(body);
    frame[1] = 0x00;
    frame[2] = 0xFF;
    frame[3] = 0x13;
    frame[12] = frame[13] = frame[14] = frame[15] = 0xEE;
    CFrameAssembler assembler;
    Sink sink;
    ASSERT_TRUE(assembler.Feed(frame.data(), frame.size(), sink.Handler()));
    ASSERT_EQ(sink.bodies.size(), 1u);
    EXPECT_EQ(sink.bodies[0], body);
}

TEST(FrameAssemblerTest, BadLengthFailsWithoutDelivering) {
    struct Case {
        uint32_t length;
        bool accepted;
    };
    // Lengths from 8, a bare packet header, to 65536 are accepted, both ends included.
    const Case cases[] = {{0, false},    {7, false},     {8, true},
                          {65536, true}, {65537, false}, {0xFFFFFFFFu, false}};
    for (const Case& c : cases) {
        Bytes header(16, 0);
        for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<uint8_t>(c.length >> (8 * i));
        CFrameAssembler assembler;
        Sink sink;
        // Only the header is fed, so an accepted length just leaves the assembler waiting for its
        // body, and a refused one fails before any body byte arrives.
        EXPECT_EQ(assembler.Feed(header.data(), header.size(), sink.Handler()), c.accepted) << c.length;
        EXPECT_TRUE(sink.bodies.empty());
        if (!c.accepted) {
            EXPECT_TRUE(assembler.HasFailed());
            EXPECT_EQ(assembler.PendingBytes(), 0u);
            const Bytes f = Frame(MakeBody(8, 1));
            EXPECT_FALSE(assembler.Feed(f.data(), f.size(), sink.Handler())); // stays closed
        }
    }
}

} // namespace
