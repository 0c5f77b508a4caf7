/*
 * Encodes sample packets and checks their size, their header and what decoding gives back. Cases()
 * pairs a builder with an empty packet of the same class, and the catalogue tests run that table
 * through a round trip, then through every shorter prefix. The field tests look at what the table
 * cannot show: byte order, raw text bytes, list order and the limits on counts and lengths. List
 * entries have to be added before Create, which writes the body that GetData and GetDataSize give
 * out.
 */
#include "protocol/PacketAd.h"
#include "protocol/PacketAvatar.h"
#include "protocol/PacketScore.h"
#include "protocol/PacketSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Returns a copy, so the bytes stay valid after the packet is gone, as when it is called on a
// temporary from build().
Bytes BodyOf(const CPacketBase& p) {
    return Bytes(p.GetData(), p.GetData() + p.GetDataSize());
}

// One row of the table. The size is the whole body: 8 bytes of category and command, 4 for each
// number, and for each text its characters plus one ending byte.
struct PacketCase {
    const char* name;
    uint32_t category;
    uint32_t command;
    size_t size;
    // Each call makes a new packet, so no test sees what another one left in it.
    std::function<std::unique_ptr<CPacketBase>()> build;   // encoded packet
    std::function<std::unique_ptr<CPacketBase>()> decoder; // empty packet of the same class
};

// Being a plain function without arguments, it can stand in the table as the decoder, giving
// packets of different classes as pointers to the base.
template <class T> std::unique_ptr<CPacketBase> Empty() {
    return std::make_unique<T>();
}

std::vector<PacketCase> Cases() {
    return {
        {"ReqMakeAccount", 1, 4, 12,
         [] {
             auto p = std::make_unique<CPacketSystemReqMakeAccount>();
             p->Create(1);
             return p;
         },
         Empty<CPacketSystemReqMakeAccount>},
        {"ResMakeAccount", 1, 5, 8 + 33 + 11,
         [] {
             auto p = std::make_unique<CPacketSystemResMakeAccount>();
             // 32 characters take 33 bytes and 10 take 11, so the body is 8 + 33 + 11 = 52 bytes.
             p->Create(std::string(32, 'a'), "1234567890");
             return p;
         },
         Empty<CPacketSystemResMakeAccount>},
        {"ReqCheckFriendID", 1, 6, 8 + 11,
         [] {
             auto p = std::make_unique<CPacketSystemReqCheckFriendID>();
             p->Create("1234567890");
             return p;
         },
         Empty<CPacketSystemReqCheckFriendID>},
        {"ResCheckFriendIDEmpty", 1, 7, 13,
         [] {
             auto p = std::make_unique<CPacketSystemResCheckFriendID>();
             // A null text still takes its ending byte: 8 for the header, 4 for the number and 1
             // make 13.
             p->Create(0, nullptr);
             return p;
         },
         Empty<CPacketSystemResCheckFriendID>},
        {"SendAppIconClick", 1, 8, 20,
         [] {
             auto p = std::make_unique<CPacketSystemSendAppIconClick>();
             p->Create(3, 12, 1);
             return p;
         },
         Empty<CPacketSystemSendAppIconClick>},
        {"SetAvatarInfo", 2, 1, 8 + 3 + 5 + 4,
         [] {
             auto p = std::make_unique<CPacketAvatarSetAvatarInfo>();
             p->Create("ab", "nick", 7);
             return p;
         },
         Empty<CPacketAvatarSetAvatarInfo>},
        {"ReqInfoEmpty", 2, 2, 9,
         [] {
             auto p = std::make_unique<CPacketAvatarReqInfo>();
             // Even a list without entries has its end mark, an empty text of one byte, hence 9
             // and not 8.
             p->Create();
             return p;
         },
         Empty<CPacketAvatarReqInfo>},
        {"ReqInfoTwo", 2, 2, 8 + 4 + 3 + 1,
         [] {
             auto p = std::make_unique<CPacketAvatarReqInfo>();
             p->AddFriendID("123");
             p->AddFriendID("45");
             // The IDs take 4 and 3 bytes and the end mark 1, so the body is 16 bytes.
             p->Create();
             return p;
         },
         Empty<CPacketAvatarReqInfo>},
        {"ResInfoEmpty", 2, 3, 9,
         [] {
             auto p = std::make_unique<CPacketAvatarResInfo>();
             p->Create();
             return p;
         },
         Empty<CPacketAvatarResInfo>},
        {"ResInfoOne", 2, 3, 8 + (3 + 4 + 10) + 1,
         [] {
             auto p = std::make_unique<CPacketAvatarResInfo>();
             // Beside its 3 + 4 characters an entry takes 10 bytes: two text endings and two
             // numbers. The list's end mark adds the last 1.
             p->AddInfo("123", "nick", 5, 12345);
             p->Create();
             return p;
         },
         Empty<CPacketAvatarResInfo>},
        {"SendScore", 3, 1, 8 + 3 + 12,
         [] {
             auto p = std::make_unique<CPacketScoreSendScore>();
             p->Create("ac", 12001, 20000, 55);
             return p;
         },
         Empty<CPacketScoreSendScore>},
        {"ReqRanking", 3, 2, 8 + 3,
         [] {
             auto p = std::make_unique<CPacketScoreReqRanking>();
             p->Create("ac");
             return p;
         },
         Empty<CPacketScoreReqRanking>},
        {"ResRankingEmpty", 3, 3, 16,
         [] {
             auto p = std::make_unique<CPacketScoreResRanking>();
             // The two rankings carry a count each instead of an end mark, so empty ones take 4
             // bytes apiece: 8 + 4 + 4 = 16.
             p->Create();
             return p;
         },
         Empty<CPacketScoreResRanking>},
        {"ResRankingBoth", 3, 3, 16 + (1 + 1 + 14) + (2 + 2 + 14),
         [] {
             auto p = std::make_unique<CPacketScoreResRanking>();
             // An entry is its characters plus 14 bytes: two text endings and three numbers. The
             // two rankings get texts of different lengths, so a mix-up between them changes the
             // bytes.
             p->AddInfo("1", "a", 1, 2, 3);
             p->AddInfoCoinCount("22", "bb", 4, 5, 6);
             p->Create();
             return p;
         },
         Empty<CPacketScoreResRanking>},
        {"ReqEnableGameFeat", 5, 1, 16,
         [] {
             auto p = std::make_unique<CPacketAdReqEnableGameFeat>();
             p->Create(1, 3);
             return p;
         },
         Empty<CPacketAdReqEnableGameFeat>},
        {"ResEnableGameFeat", 5, 2, 12,
         [] {
             auto p = std::make_unique<CPacketAdResEnableGameFeat>();
             p->Create(1);
             return p;
         },
         Empty<CPacketAdResEnableGameFeat>},
        {"ReqEnableIMobileIconAd", 5, 3, 16,
         [] {
             auto p = std::make_unique<CPacketAdReqEnableIMobileIconAd>();
             p->Create(1, 3);
             return p;
         },
         Empty<CPacketAdReqEnableIMobileIconAd>},
        {"ResEnableIMobileIconAd", 5, 4, 12,
         [] {
             auto p = std::make_unique<CPacketAdResEnableIMobileIconAd>();
             p->Create(0);
             return p;
         },
         Empty<CPacketAdResEnableIMobileIconAd>},
        {"ReqRefreshTime", 5, 5, 8,
         [] {
             auto p = std::make_unique<CPacketAdReqRefreshTime>();
             p->Create();
             return p;
         },
         Empty<CPacketAdReqRefreshTime>},
        {"ResRefreshTime", 5, 6, 12,
         [] {
             auto p = std::make_unique<CPacketAdResRefreshTime>();
             // A negative number has to survive the round trip.
             p->Create(-30);
             return p;
         },
         Empty<CPacketAdResRefreshTime>},
    };
}

TEST(PacketCatalogueTest, SizesHeadersAndReencoding) {
    for (const PacketCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto packet = c.build();
        const Bytes body = BodyOf(*packet);
        ASSERT_EQ(body.size(), c.size);
        uint32_t category = 0, command = 0;
        ASSERT_TRUE(CPacketBase::PeekHeader(body.data(), body.size(), category, command));
        EXPECT_EQ(category, c.category);
        EXPECT_EQ(command, c.command);
        // Decoding and encoding again gives the same bytes.
        auto decoded = c.decoder();
        ASSERT_TRUE(decoded->SetPacket(body.data(), body.size()));
        // Create without arguments writes the body from the fields the packet holds, here those
        // just decoded, so a field read wrongly shows as a difference in the bytes.
        decoded->Create();
        EXPECT_EQ(BodyOf(*decoded), body);
    }
}

// Every strict prefix of a body is refused: no decoder reads past the end or keeps a short packet.
TEST(PacketCatalogueTest, TruncatedBodiesAreDropped) {
    for (const PacketCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const Bytes body = BodyOf(*c.build());
        // The full length is left out because it is valid. Lists are covered too: ReqInfoTwo cut
        // to 15 of its 16 bytes has both IDs whole but no end mark, and must still be refused.
        for (size_t n = 0; n < body.size(); ++n) {
            Bytes prefix(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n)); // exact-size heap copy
            EXPECT_FALSE(c.decoder()->SetPacket(prefix.data(), prefix.size())) << "length " << n;
        }
    }
}

// Both packets are a header and one text, so the rest of the body would decode; only category and
// command, 3/2 against 1/6, tell them apart.
TEST(PacketCatalogueTest, WrongHeaderIsRefused) {
    CPacketScoreReqRanking ranking;
    ranking.Create("abc");
    CPacketSystemReqCheckFriendID check;
    EXPECT_FALSE(check.SetPacket(ranking.GetData(), ranking.GetDataSize()));
}

TEST(PacketFieldTest, BigEndianFieldsAndDecodedValues) {
    CPacketSystemSendAppIconClick click;
    // The second value has four different bytes, so any wrong order shows; -1 checks that the sign
    // is kept.
    click.Create(1, 0x01020304, -1);
    const Bytes body = BodyOf(click);
    EXPECT_EQ(Bytes(body.begin(), body.begin() + 8), (Bytes{0, 0, 0, 1, 0, 0, 0, 8}));
    EXPECT_EQ(Bytes(body.begin() + 8, body.begin() + 12), (Bytes{0, 0, 0, 1}));
    EXPECT_EQ(Bytes(body.begin() + 12, body.begin() + 16), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(Bytes(body.begin() + 16, body.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    CPacketSystemSendAppIconClick decoded;
    ASSERT_TRUE(decoded.SetPacket(body.data(), body.size()));
    EXPECT_EQ(decoded.GetScreenType(), 1);
    EXPECT_EQ(decoded.GetAppNo(), 0x01020304);
    EXPECT_EQ(decoded.GetOSType(), -1);
}

TEST(PacketFieldTest, HighBytesPassThroughAndRankingOrderKept) {
    // Text is carried as raw bytes: 0xFF never occurs in valid UTF-8, so any checking or
    // converting on the way would change this name.
    const std::string nick = "\xE3\x81\x82\xFF\x80";
    CPacketScoreResRanking res;
    // The friend IDs go in as 3, 1, 2, so sorting by ID at either end would be noticed.
    res.AddInfo("3", nick, 1, 100, 1);
    res.AddInfo("1", "b", 2, 200, 2);
    res.AddInfo("2", "c", 3, 300, 3);
    res.AddInfoCoinCount("9", "z", 4, 9, 1);
    res.Create();
    CPacketScoreResRanking decoded;
    ASSERT_TRUE(decoded.SetPacket(res.GetData(), res.GetDataSize()));
    const auto& time = decoded.GetScoreResRankingInfo();
    ASSERT_EQ(time.size(), 3u);
    EXPECT_EQ(time[0].nickname, nick);
    EXPECT_EQ(time[0].friendID, "3");
    EXPECT_EQ(time[1].friendID, "1");
    EXPECT_EQ(time[2].score, 300);
    ASSERT_EQ(decoded.GetScoreResRankingInfoCoinCount().size(), 1u);
    EXPECT_EQ(decoded.GetScoreResRankingInfoCoinCount()[0].rank, 1);
}

TEST(PacketFieldTest, OversizedCountsAndStringsAreRefused) {
    // A ranking count far beyond the bytes left.
    Bytes body = {0, 0, 0, 3, 0, 0, 0, 3, 0x7F, 0xFF, 0xFF, 0xFF};
    // 52 bytes follow the count. Zeros read as entries with empty texts, 14 bytes each, so only
    // three would fit, against a count of 0x7FFFFFFF, which is still positive as a signed number.
    body.resize(64, 0);
    EXPECT_FALSE(CPacketScoreResRanking().SetPacket(body.data(), body.size()));
    // A text longer than any decoder accepts.
    CPacketSystemReqCheckFriendID longID;
    longID.Create(std::string(CPacketBase::kMaxStringLength + 1, 'x'));
    EXPECT_FALSE(CPacketSystemReqCheckFriendID().SetPacket(longID.GetData(), longID.GetDataSize()));
    CPacketSystemReqCheckFriendID maxID;
    // The limit counts characters without the ending byte and is itself still allowed.
    maxID.Create(std::string(CPacketBase::kMaxStringLength, 'x'));
    EXPECT_TRUE(CPacketSystemReqCheckFriendID().SetPacket(maxID.GetData(), maxID.GetDataSize()));
}

TEST(PacketFieldTest, EmptyFriendIdEndsTheList) {
    CPacketAvatarReqInfo req;
    req.AddFriendID("11");
    // It is written as a lone ending byte, the same as the list's end mark, so a decoder cannot
    // tell the two apart. Four bytes remain after it: 3 for "22" and the real end mark.
    req.AddFriendID("");
    req.AddFriendID("22");
    req.Create();
    CPacketAvatarReqInfo decoded;
    // The empty entry ends the list early; the bytes behind it are left unread, which is not an error here.
    CPacketCursor cursor(req.GetData(), req.GetDataSize());
    ASSERT_TRUE(decoded.SetPacket(cursor));
    EXPECT_EQ(decoded.GetFriendID(), std::vector<std::string>{"11"});
}

} // namespace
