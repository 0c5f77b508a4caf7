// The server's options from the config file, the environment and the flags, and the packaged file.
#include "server/ServerConfigFile.h"
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// Each text is applied to a fresh ServerConfig under the name f.conf, and the outcome is held
// against the table. A last text then checks that accepted values reach the right fields.
TEST(ServerConfigFileTest, LinesAreParsedAndMistakesNamedByLine) {
    struct Case {
        const char* text;
        const char* error; // nullptr: accepted
    };
    // Blank and comment lines still count towards the line number: "\nbogus = 1\n" is reported at
    // f.conf:2, and the repeated listen after a "#" line at f.conf:3.
    const Case cases[] = {
        {"# a comment\n\n  ranking-size = 50  \nlisten = [::1]:10005\r\nhttp-listen = off\n", nullptr},
        {"quiet = yes\nfull-sync = false\nreuse-port = on\n", nullptr},
        {"allow-origin = http://a:1\nallow-origin = https://b\n", nullptr},
        {"web-dir =\n", nullptr},
        {"trusted-proxy = 127.0.0.1\ntrusted-proxy = 10.0.0.0/8\ntrusted-proxy = fd00::/8\n", nullptr},
        {"trusted-proxy = 10.0.0.0/33\n",
         "f.conf:1: bad value for trusted-proxy (want ADDRESS or ADDRESS/BITS"},
        {"ranking-size 50\n", "f.conf:1: want \"name = value\""},
        {"\nbogus = 1\n", "f.conf:2: unknown name \"bogus\""},
        {"config = other.conf\n", "f.conf:1: unknown name \"config\""},
        {"ranking-size = 0\n", "f.conf:1: bad value for ranking-size (want 1..500)"},
        {"game-loops = 4\ndb-workers = 8\n", nullptr},
        {"game-loops = 0\n", "f.conf:1: bad value for game-loops (want 1..64)"},
        {"game-loops = 65\n", "f.conf:1: bad value for game-loops (want 1..64)"},
        {"listen = localhost:10005\n", "f.conf:1: bad value for listen"},
        {"listen = [::1]\n", "f.conf:1: bad value for listen"},
        {"http-listen = ::1:80\n", "f.conf:1: bad value for http-listen"},
        {"quiet = maybe\n", "f.conf:1: bad value for quiet"},
        {"db =\n", "f.conf:1: bad value for db"},
        {"allow-origin = ftp://a\n", "f.conf:1: bad value for allow-origin"},
        {"listen = 127.0.0.1:1\n#\nlisten = 127.0.0.1:2\n", "f.conf:3: listen given again (first on line 1)"},
    };
    // The config is new for every case, because a listen left from an earlier text must not
    // influence how a later one is judged.
    for (const Case& c : cases) {
        ServerConfig config;
        std::string error;
        const bool ok = ApplyConfigText(c.text, "f.conf", config, error);
        if (!c.error) {
            EXPECT_TRUE(ok) << c.text << ": " << error;
        } else {
            EXPECT_FALSE(ok) << c.text;
            // rfind with position 0 gives 0 only when the message starts with c.error. Entries may
            // therefore stop early, as the listen ones do before any hint about the wanted form.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
        }
    }
    ServerConfig config;
    std::string error;
    ASSERT_TRUE(ApplyConfigText(
        "listen = [::]:9000\nquiet = true\nallow-origin = http://a\nallow-origin = http://b\n", "f.conf",
        config, error));
    // The brackets of [::]:9000 only separate the address from the port, and are not kept in the
    // host.
    EXPECT_EQ(config.listenHost, "::");
    EXPECT_EQ(config.listenPort, 9000);
    EXPECT_TRUE(config.quiet);
    // allow-origin may be repeated and gathers its values in file order, unlike listen, whose
    // second line is refused in the table above.
    EXPECT_EQ(config.allowedOrigins, (std::vector<std::string>{"http://a", "http://b"}));
}

// Gives each test a config file path and a pretend environment. Load hands both to
// LoadServerConfig with the flags, so a test sets up any mix of sources without touching the real
// environment.
class ConfigSourcesTest : public testing::Test {
protected:
    // The process ID keeps test programs running side by side from overwriting each other's file.
    // Only the path is made here; the file appears with WriteFile.
    void SetUp() override { path_ = testing::TempDir() + "mg-server-" + std::to_string(getpid()) + ".conf"; }
    void TearDown() override { std::remove(path_.c_str()); }
    // Opening truncates, so a second call replaces the text. The temporary stream is destroyed at
    // the end of the statement, which flushes and closes the file before Load reads it.
    void WriteFile(const std::string& text) { std::ofstream(path_) << text; }
    // argv holds bare pointers into flags and path_, and both outlive the call to
    // LoadServerConfig.
    bool Load(std::vector<std::string> flags, ServerConfig& config, std::string& error) {
        std::vector<const char*> argv = {"marrowgate-server"};
        // The word FILE in a flag list stands for path_, which the tests can't write as a literal.
        for (const std::string& f : flags) argv.push_back(f == "FILE" ? path_.c_str() : f.c_str());
        bool help = false;
        // An unset variable gives nullptr and one set to nothing gives "", so the two cases reach
        // the loader as different things. The pointer stays good as long as the entry in env_ is
        // unchanged.
        auto getenv = [this](const char* name) -> const char* {
            auto found = env_.find(name);
            return found == env_.end() ? nullptr : found->second.c_str();
        };
        return LoadServerConfig(int(argv.size()), argv.data(), getenv, config, error, help);
    }

    std::string path_;
    // Lasts from one Load to the next within a test, until the test clears it.
    std::map<std::string, std::string> env_;
};

TEST_F(ConfigSourcesTest, FlagBeatsEnvironmentBeatsFileBeatsDefault) {
    struct Case {
        const char* file; // ranking-size in the file, or nullptr
        const char* env;  // MARROWGATE_RANKING_SIZE, or nullptr
        const char* flag; // --ranking-size, or nullptr
        int expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, ServerConfig{}.rankingSize},
        {"10", nullptr, nullptr, 10},
        {"10", "20", nullptr, 20},
        {"10", "20", "30", 30},
        {nullptr, "20", "30", 30},
        {"10", nullptr, "30", 30},
        {"10", "", nullptr, 10}, // an empty variable is no setting
    };
    for (const Case& c : cases) {
        // --config is passed in every case, so a file must exist even when it sets nothing; a lone
        // comment line serves for that.
        WriteFile(c.file ? std::string("ranking-size = ") + c.file + "\n" : "# nothing\n");
        env_.clear();
        // The test is for nullptr, not emptiness, so the "" case does put an empty variable into
        // env_.
        if (c.env) env_["MARROWGATE_RANKING_SIZE"] = c.env;
        std::vector<std::string> flags = {"--config", "FILE"};
        if (c.flag) flags.insert(flags.end(), {"--ranking-size", c.flag});
        ServerConfig config;
        std::string error;
        ASSERT_TRUE(Load(flags, config, error)) << error;
        EXPECT_EQ(config.rankingSize, c.expected) << (c.file ? c.file : "-") << "/" << (c.env ? c.env : "-");
        EXPECT_EQ(config.configFile, path_);
    }
}

// The sources are added one by one, from file to environment to flags. Origins from a lower source
// must vanish rather than be joined to the higher ones.
TEST_F(ConfigSourcesTest, ListsComeWholeFromTheHighestSourceThatGivesThem) {
    WriteFile("allow-origin = http://file-a\nallow-origin = http://file-b\nlisten = 127.0.0.2:7000\n");
    env_["MARROWGATE_CONFIG"] = path_; // the file named by the environment
    ServerConfig config;
    std::string error;
    ASSERT_TRUE(Load({}, config, error)) << error;
    EXPECT_EQ(config.allowedOrigins, (std::vector<std::string>{"http://file-a", "http://file-b"}));
    env_["MARROWGATE_ALLOW_ORIGIN"] = "http://env";
    // Starting from defaults again makes the list the work of this load alone.
    config = {};
    ASSERT_TRUE(Load({}, config, error)) << error;
    EXPECT_EQ(config.allowedOrigins, (std::vector<std::string>{"http://env"}));
    config = {};
    // env_ still holds both variables, so the two flags compete with one origin from the
    // environment and two from the file.
    ASSERT_TRUE(Load({"--allow-origin", "http://flag-a", "--allow-origin", "http://flag-b"}, config, error));
    EXPECT_EQ(config.allowedOrigins, (std::vector<std::string>{"http://flag-a", "http://flag-b"}));
    EXPECT_EQ(config.listenHost, "127.0.0.2"); // untouched by the higher sources
    EXPECT_EQ(config.listenPort, 7000);
}

// The form of the message tells the source: path and line for the file, the variable's name for
// the environment, the option with its dashes for a flag.
TEST_F(ConfigSourcesTest, EachSourceRefusesItsBadValuesAndNamesThem) {
    // The first line is valid, so the expected number 2 shows that the faulty line itself is
    // named.
    WriteFile("ranking-size = 5\nmax-connections = none\n");
    ServerConfig config;
    std::string error;
    EXPECT_FALSE(Load({"--config", "FILE"}, config, error));
    EXPECT_EQ(error, path_ + ":2: bad value for max-connections (want 1..4096)");

    // The file is made valid again, leaving the environment as the only source with a bad value.
    WriteFile("ranking-size = 5\n");
    env_["MARROWGATE_IDLE_TIMEOUT"] = "0";
    EXPECT_FALSE(Load({"--config", "FILE"}, config, error));
    EXPECT_EQ(error, "MARROWGATE_IDLE_TIMEOUT: bad value (want 1..3600)");

    // Without this the bad variable would still be there beside the bad flag.
    env_.clear();
    EXPECT_FALSE(Load({"--config", "FILE", "--idle-timeout", "0"}, config, error));
    EXPECT_EQ(error, "bad value for --idle-timeout (want 1..3600)");

    // A bad flag is refused before a missing file is looked for.
    EXPECT_FALSE(Load({"--config", "/nonexistent/x.conf", "--what"}, config, error));
    EXPECT_EQ(error, "unknown option --what");
    EXPECT_FALSE(Load({"--config", "/nonexistent/x.conf"}, config, error));
    EXPECT_EQ(error.rfind("/nonexistent/x.conf: cannot read", 0), 0u) << error;
}

TEST(PackagedConfigTest, NamesEveryOptionAndKeepsTheServiceLocal) {
    const std::string path = std::string(MG_SOURCE_DIR) + "/packaging/server/server.conf";
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    // A file that can't be opened also leaves the text empty, so this stops the test with the path
    // before the searches below.
    ASSERT_FALSE(text.str().empty()) << path;
    // Every option is there for the operator to find, set or commented out with its default.
    for (const ServerOption& option : ServerOptions()) {
        const std::string name = option.name;
        const std::string& t = text.str();
        // The newline in front ties the match to a line's start, so "http-listen =" can't pass for
        // "listen =". It also means that an option on the file's very first line would not be
        // found.
        EXPECT_TRUE(t.find("\n" + name + " =") != std::string::npos ||
                    t.find("\n#" + name + " =") != std::string::npos)
            << "server.conf does not mention " << name;
    }
    ServerConfig config;
    std::string error;
    ASSERT_TRUE(ApplyConfigFile(path, config, error)) << error;
    EXPECT_EQ(config.listenHost, "127.0.0.1");
    EXPECT_EQ(config.httpListenHost, "127.0.0.1");
    EXPECT_TRUE(config.httpEnabled);
    EXPECT_EQ(config.databasePath.rfind("/var/lib/marrowgate/", 0), 0u);
    EXPECT_EQ(config.contentDirectory, "/usr/share/marrowgate/server-content");
    EXPECT_EQ(config.webDirectory, "/usr/share/marrowgate/web");
    // The commented lines carry the defaults: uncommented, they change nothing.
    std::string uncommented;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find(" = ");
        // For "#ranking-size = 50" equals is 13, and substr(1, 12) gives "ranking-size". Prose is
        // left out because the text before the sign must be an option's name. Lines containing
        // "example" are skipped, so they need not show a default.
        if (line.size() > 1 && line[0] == '#' && equals != std::string::npos &&
            FindServerOption(line.substr(1, equals - 1)) && line.find("example") == std::string::npos)
            uncommented += line.substr(1) + "\n";
    }
    ServerConfig defaults, withThem;
    ASSERT_TRUE(ApplyConfigText(uncommented, "commented", withThem, error)) << error;
    // Fields are compared one by one, so a new option's commented default is checked only once it
    // has a line here.
    EXPECT_EQ(withThem.maxConnections, defaults.maxConnections);
    EXPECT_EQ(withThem.idleTimeoutSeconds, defaults.idleTimeoutSeconds);
    EXPECT_EQ(withThem.requestDeadlineSeconds, defaults.requestDeadlineSeconds);
    EXPECT_EQ(withThem.rankingSize, defaults.rankingSize);
    EXPECT_EQ(withThem.databaseTimeoutMs, defaults.databaseTimeoutMs);
    EXPECT_EQ(withThem.adRefreshTime, defaults.adRefreshTime);
    EXPECT_EQ(withThem.quiet, defaults.quiet);
}

} // namespace
