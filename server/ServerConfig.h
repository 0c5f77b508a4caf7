#pragma once
// The game server's settings: from the command line, the environment and the config file (see
// ServerConfigFile.h), each option under one name in all three.
#include <cstdint>
#include <string>
#include <vector>

struct ServerConfig {
    std::string listenHost = "127.0.0.1";
    int listenPort = 10005; // 0: any free port (tests)
    // A SQLite file, or a PostgreSQL connection string (see IsPostgresTarget); MARROWGATE_DB sets it too.
    std::string databasePath = "marrowgate-server.db";
    // Database worker threads, one connection each, shared out among the game loops; 0: 1 for SQLite
    // (one writer), 4 for PostgreSQL.
    int databaseWorkers = 0;
    // Threads serving the game port, each an epoll loop with its share of the database workers and the
    // connection limits in each; 0: 1 for SQLite, kPostgresGameLoops for PostgreSQL.
    int gameLoops = 0;
    // A request the database has not finished in this time gets the failure answer (closed unanswered).
    int databaseTimeoutMs = 5000;
    // Several server processes may listen on one port (SO_REUSEPORT); the kernel spreads connections.
    bool reusePort = false;
    // The three ad answers.
    bool enableGameFeat = true;
    bool enableIMobileIconAd = true;
    int32_t adRefreshTime = 30; // seconds
    // Entries in each ranking list. Bounded so that a full answer fits in one frame.
    int rankingSize = 100;
    int maxConnections = 128;
    // One client address holds at most this many (a newcomer past it displaces that address's oldest).
    int maxConnectionsPerAddress = 64;
    int idleTimeoutSeconds = 10;
    // A frame must arrive whole within this time of its first byte.
    int requestDeadlineSeconds = 5;
    bool quiet = false;   // no request log
    bool logJson = false; // --log-format json: one JSON object a log line
    // Durable against power loss too (slower); committed writes survive a crash or signal either way.
    bool fullSync = false;
    // The HTTP side: the ad-mediation file, the app list and its icons, from contentDirectory.
    bool httpEnabled = true;
    std::string httpListenHost = "127.0.0.1";
    int httpListenPort = 10080; // 0: any free port (tests)
    std::string contentDirectory = "server/content";
    // The web game's page, served at "/" beside the content; empty: none.
    std::string webDirectory;
    // Page origins ("http://host:port") besides the HTTP side's own that may open its WebSocket.
    std::vector<std::string> allowedOrigins;
    // Address blocks (ADDRESS/BITS) of proxies trusted to name the client: X-Forwarded-For on the HTTP
    // side, the PROXY header on the game port (which those addresses must then send).
    std::vector<std::string> trustedProxies;
    // The config file the options were read from; empty: none.
    std::string configFile;

    static constexpr int kMaxRankingSize = 500;
    static constexpr int kMaxConnectionsLimit = 4096;
    // Frames with a bad CRC a connection may send before it is closed.
    static constexpr size_t kMaxBadFrames = 3;
    static constexpr int kMaxDatabaseWorkers = 64;
    static constexpr int kMaxGameLoops = 64;
    static constexpr int kPostgresGameLoops = 2;
};

// The worker count to use: databaseWorkers, or the store's default.
int EffectiveDatabaseWorkers(const ServerConfig& config);
// The game loop count to use: gameLoops, or the store's default.
int EffectiveGameLoops(const ServerConfig& config);
// Parses the flags into config. False with a message for unknown flags or bad values; help is set
// for --help. Words that are not options go to positional when given, else they are refused.
bool ParseServerArgs(int argc, const char* const* argv, ServerConfig& config, std::string& error, bool& help,
                     std::vector<std::string>* positional = nullptr);
std::string ServerUsage();
