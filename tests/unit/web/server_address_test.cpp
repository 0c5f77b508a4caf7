// The web game's server address from the page's address or the build's setting: plain hosts and ports
// pass as written; anything that could steer the socket's URL elsewhere is refused.
#include "host/web/ServerAddress.h"

#include <gtest/gtest.h>

namespace {

// A row with valid false fills host and port with "" and 0, which are not compared.
struct Case {
    const char* text;
    bool valid;
    const char* host; // when valid
    int port;         // when valid; 0 when none was given
};

TEST(ServerAddress, PlainHostsAndPortsOnly) {
    // Ports pass from 1 to 65535: 65535 is accepted while 0, 65536, an empty port and "+80" are
    // refused.
    const Case cases[] = {
        {"127.0.0.1:8080", true, "127.0.0.1", 8080},
        {"games.example.org", true, "games.example.org", 0},
        {"Games-1.example.org:443", true, "Games-1.example.org", 443},
        {"localhost:65535", true, "localhost", 65535},
        {"[::1]:8080", true, "[::1]", 8080},
        {"[fe80::1]", true, "[fe80::1]", 0},
        {"", false, "", 0},
        {":8080", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:80a", false, "", 0},
        {"host:+80", false, "", 0},
        {"::1", false, "", 0}, // IPv6 needs its brackets
        {"[::1", false, "", 0},
        {"[]:80", false, "", 0},
        {"[::g]:80", false, "", 0},
        {"ws://host:80", false, "", 0},
        {"user@host", false, "", 0},
        {"host/ws", false, "", 0},
        {"host:80/path", false, "", 0},
        {"host?x=1", false, "", 0},
        {"host#x", false, "", 0},
        {"host name", false, "", 0},
        {"-host.org", false, "", 0},
        {"host-.org", false, "", 0},
        {"host..org", false, "", 0},
        {"host.org.", false, "", 0},
        {"h\xc3\xa9te.org", false, "", 0},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the check on has_value would otherwise print
        // just two booleans.
        SCOPED_TRACE(c.text);
        const std::optional<web::ServerAddress> address = web::ParseServerAddress(c.text);
        // ASSERT rather than EXPECT: a mismatch leaves the test here, so the lines below never
        // dereference an empty optional.
        ASSERT_EQ(address.has_value(), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
    }
}

TEST(ServerAddress, LongNamesAreRefused) {
    // 63 characters is the longest label DNS allows; one more letter below makes 64 and must be
    // refused.
    const std::string label(63, 'a');
    EXPECT_TRUE(web::ParseServerAddress(label + ".org"));
    EXPECT_FALSE(web::ParseServerAddress(label + "a.org"));
    std::string name = label;
    while (name.size() < 254) name += "." + std::string(10, 'b');
    // The name grows from 63 by 11 a turn, through 250 to 261 characters. Each label is short
    // enough on its own, so the total length is what gets it refused.
    EXPECT_FALSE(web::ParseServerAddress(name));
}

TEST(ServerAddress, DefaultPortOnlyWhenNoneGiven) {
    // Port 0 means none was given, so 443 is filled in; the 8080 below wins over the default 80.
    EXPECT_EQ(web::HostAndPort({"games.example.org", 0}, 443), "games.example.org:443");
    EXPECT_EQ(web::HostAndPort({"[::1]", 8080}, 80), "[::1]:8080");
}

TEST(ServerAddress, AnotherServerKeepsItsOwnSaves) {
    EXPECT_EQ(web::DataFolderFor("127.0.0.1:8080", true), "marrowgate");
    EXPECT_EQ(web::DataFolderFor("games.example.org:443", false), "marrowgate-server-games.example.org_443");
    // Brackets and colons each become an underscore: "[::" gives three and "]:" gives two, around
    // the 1.
    EXPECT_EQ(web::DataFolderFor("[::1]:8080", false), "marrowgate-server-___1__8080");
    // The port is part of the folder name, so two servers on one host do not share saves.
    EXPECT_NE(web::DataFolderFor("a.org:80", false), web::DataFolderFor("a.org:81", false));
}

} // namespace
