// The frame decoder, fed the input in chunks, and every packet decoder on every body it delivers. A
// delivered body framed again must come back whole.
#include "protocol/FrameCodec.h"
#include "protocol/PacketAd.h"
#include "protocol/PacketAvatar.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<CPacketBase>> EveryPacket() {
    std::vector<std::unique_ptr<CPacketBase>> all;
    all.push_back(std::make_unique<CPacketAdReqEnableGameFeat>());
    all.push_back(std::make_unique<CPacketAdResEnableGameFeat>());
    all.push_back(std::make_unique<CPacketAdReqEnableIMobileIconAd>());
    all.push_back(std::make_unique<CPacketAdResEnableIMobileIconAd>());
    all.push_back(std::make_unique<CPacketAdReqRefreshTime>());
    all.push_back(std::make_unique<CPacketAdResRefreshTime>());
    all.push_back(std::make_unique<CPacketAvatarSetAvatarInfo>());
    all.push_back(std::make_unique<CPacketAvatarReqInfo>());
    all.push_back(std::make_unique<CPacketAvatarResInfo>());
    all.push_back(std::make_unique<CPacketScoreSendScore>());
    all.push_back(std::make_unique<CPacketScoreReqRanking>());
    all.push_back(std::make_unique<CPacketScoreResRanking>());
    all.push_back(std::make_unique<CPacketSystemAcceptConnect>());
    all.push_back(std::make_unique<CPacketSystemReqMakeAccount>());
    all.push_back(std::make_unique<CPacketSystemResMakeAccount>());
    all.push_back(std::make_unique<CPacketSystemReqCheckFriendID>());
    all.push_back(std::make_unique<CPacketSystemResCheckFriendID>());
    all.push_back(std::make_unique<CPacketSystemSendAppIconClick>());
    return all;
}

void DecodeWithEveryPacket(const uint8_t* body, size_t length) {
    for (auto& packet : EveryPacket()) packet->SetPacket(body, length);
    uint32_t category = 0, command = 0;
    CPacketBase::PeekHeader(body, length, category, command);
}

void CheckRoundTrip(const uint8_t* body, size_t length) {
    std::vector<uint8_t> frame;
    CFrameWriter().Append(body, length, frame);
    CFrameAssembler again;
    int delivered = 0;
    again.Feed(frame.data(), frame.size(), [&](const uint8_t* b, size_t n) {
        if (n != length || std::equal(b, b + n, body) == false) std::abort();
        ++delivered;
    });
    if (delivered != 1) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte sets the chunk size, so frames are split at every kind of boundary.
    const size_t chunk = 1 + data[0] % 64;
    CFrameAssembler assembler;
    for (size_t at = 1; at < size; at += chunk) {
        const size_t n = std::min(chunk, size - at);
        const bool ok = assembler.Feed(data + at, n, [](const uint8_t* body, size_t length) {
            if (length < FrameLimits::kMinBodySize || length > FrameLimits::kMaxBodySize) std::abort();
            DecodeWithEveryPacket(body, length);
            CheckRoundTrip(body, length);
        });
        if (!ok) break;
    }
    // Bodies straight from the input too: the decoders see every prefix the frames cannot make.
    DecodeWithEveryPacket(data + 1, size - 1);
    return 0;
}
