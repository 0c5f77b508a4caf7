/*
 * Turns the command line into a ServerConfig, and supplies the usage text and the default number
 * of database connections. ParseServerArgs goes through the arguments once from left to right,
 * leaving numbers to ParseInt and addresses to ParseListen. It writes straight into the caller's
 * config: options not given keep the values already there, a repeated option replaces the earlier
 * value (except --allow-origin, which adds to a list), and a failure leaves the options before it
 * applied. EffectiveDatabaseWorkers belongs after parsing, because its default depends on the
 * final database target.
 */
#include "server/ServerConfig.h"

#include "server/GameStore.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// Accepts text only if all of it is one decimal number within min..max, both included; out is
// untouched on failure. "128x" fails because strtol stops at the x, so *end is not the terminator.
bool ParseInt(const char* text, long min, long max, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol reports overflow through errno and does not clear it on success, so a value left by
    // an earlier call would refuse a good number.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < min || value > max) return false;
    out = value;
    return true;
}

bool ParseListen(const std::string& text, std::string& host, int& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    const std::string h = text.substr(0, colon);
    long p = 0;
    in_addr probe{};
    if (inet_pton(AF_INET, h.c_str(), &probe) != 1 || !ParseInt(text.c_str() + colon + 1, 0, 65535, p))
        return false;
    host = h;
    port = static_cast<int>(p);
    return true;
}
} // namespace

// Zero or less means no explicit choice, since the parser accepts only 1 and up. With 0, a
// PostgreSQL target gives 4 and anything else 1; with 8, both give 8. The usage text states the
// same defaults.
int EffectiveDatabaseWorkers(const ServerConfig& config) {
    if (config.databaseWorkers > 0) return config.databaseWorkers;
    return IsPostgresTarget(config.databasePath) ? 4 : 1;
}

// The ranges and defaults are written out by hand here, so a change to a limit in ParseServerArgs
// or to a default has to be repeated in this text.
const char* ServerUsage() {
    return "usage: marrowgate-server [options]\n"
           "  --listen HOST:PORT        IPv4 address to listen on (default 127.0.0.1:10005)\n"
           "  --db PATH|CONNINFO        SQLite database file (default marrowgate-server.db), or a "
           "PostgreSQL\n"
           "                            connection string (postgresql://... or key=value); also from\n"
           "                            MARROWGATE_DB\n"
           "  --db-workers N            database connections, 1..64 (default 1 for SQLite, 4 for "
           "PostgreSQL)\n"
           "  --db-timeout MS           answer a request the database has not finished by then with the\n"
           "                            failure answer, 100..600000 (default 5000)\n"
           "  --reuse-port              share the port with other server processes (SO_REUSEPORT)\n"
           "  --ad-game-feat 0|1        answer to the GameFeat switch request (default 1)\n"
           "  --ad-imobile-icon 0|1     answer to the i-mobile icon ad switch request (default 1)\n"
           "  --ad-refresh-time SECONDS answer to the ad refresh time request (default 30)\n"
           "  --ranking-size N          entries in each ranking list, 1..500 (default 100)\n"
           "  --max-connections N       concurrent connections, 1..4096 (default 128)\n"
           "  --max-connections-per-address N  connections one client address may hold, 1..4096\n"
           "                            (default 64)\n"
           "  --idle-timeout SECONDS    close a connection silent this long, 1..3600 (default 10; both "
           "ports)\n"
           "  --request-deadline SECONDS  close a connection whose request is not whole this long after\n"
           "                            its first byte, 1..3600 (default 5; both ports)\n"
           "  --full-sync               make every write durable against power loss\n"
           "  --quiet                   no request log\n"
           "  --http-listen HOST:PORT   the HTTP side's address, or off (default 127.0.0.1:10080)\n"
           "  --content-dir PATH        the files the HTTP side serves (default server/content)\n"
           "  --web-dir PATH            also serve the web game's page from PATH at /\n"
           "  --allow-origin ORIGIN     a page origin (http://host:port) that may open the WebSocket at\n"
           "                            /ws besides the HTTP side's own address; repeatable\n"
           "  --version                 print the version and exit\n";
}

// Returns false with a message in error at the first bad argument. --help returns true at once
// with help set and the arguments after it unread, so the caller must look at help before it uses
// the config.
bool ParseServerArgs(int argc, const char* const* argv, ServerConfig& config, std::string& error,
                     bool& help) {
    help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Null when the flag is the last argument. Options without a value ignore it.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        long number = 0;
        // Has to succeed before a branch uses value, which may be null; ParseListen and the string
        // assignments would otherwise build a std::string from a null pointer. The next argument
        // is taken as it is, even if it begins with dashes.
        auto needValue = [&]() {
            if (!value) error = "missing value for " + flag;
            return value != nullptr;
        };
        if (flag == "--help" || flag == "-h") {
            help = true;
            return true;
        } else if (flag == "--quiet") {
            config.quiet = true;
        } else if (flag == "--full-sync") {
            config.fullSync = true;
        } else if (flag == "--reuse-port") {
            config.reusePort = true;
        } else if (flag == "--db-workers") {
            if (!needValue()) return false;
            if (!ParseInt(value, 1, ServerConfig::kMaxDatabaseWorkers, number)) {
                error = "bad value for --db-workers (want 1..64)";
                return false;
            }
            config.databaseWorkers = static_cast<int>(number);
            // Steps over the value just used. Without this the loop would read it as the next flag
            // and stop with "unknown option". The other options that take a value do the same.
            ++i;
        } else if (flag == "--db-timeout") {
            if (!needValue()) return false;
            if (!ParseInt(value, 100, 600000, number)) {
                error = "bad value for --db-timeout (want 100..600000)";
                return false;
            }
            config.databaseTimeoutMs = static_cast<int>(number);
            ++i;
        } else if (flag == "--listen") {
            if (!needValue()) return false;
            if (!ParseListen(value, config.listenHost, config.listenPort)) {
                error = "bad --listen address (want IPv4 HOST:PORT)";
                return false;
            }
            ++i;
        } else if (flag == "--http-listen") {
            if (!needValue()) return false;
            // Tested before ParseListen, which would refuse the word. Only the switch changes; the
            // host and port keep their values.
            if (std::string(value) == "off") {
                config.httpEnabled = false;
            } else if (!ParseListen(value, config.httpListenHost, config.httpListenPort)) {
                error = "bad --http-listen address (want IPv4 HOST:PORT or off)";
                return false;
            } else {
                // Set again so that the last option wins: an address given after an earlier "off"
                // turns the HTTP side back on.
                config.httpEnabled = true;
            }
            ++i;
        } else if (flag == "--allow-origin") {
            if (!needValue()) return false;
            const std::string origin = value;
            // rfind with position 0 can match only at the start, so this is a prefix test. An
            // origin with a space, tab or line break anywhere is refused; one that passes is
            // stored unchanged.
            if ((origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0) ||
                origin.find_first_of(" \t\r\n") != std::string::npos) {
                error = "bad --allow-origin (want http://HOST[:PORT] or https://HOST[:PORT])";
                return false;
            }
            config.allowedOrigins.push_back(origin);
            ++i;
        } else if (flag == "--content-dir") {
            if (!needValue()) return false;
            config.contentDirectory = value;
            ++i;
        } else if (flag == "--web-dir") {
            if (!needValue()) return false;
            config.webDirectory = value;
            ++i;
        } else if (flag == "--db") {
            if (!needValue()) return false;
            // Kept as given, without opening or checking it. EffectiveDatabaseWorkers later asks
            // IsPostgresTarget which kind it is.
            config.databasePath = value;
            ++i;
        } else if (flag == "--ad-game-feat" || flag == "--ad-imobile-icon") {
            // Both switches share the parsing; the conditional below yields a reference to one of
            // the two fields, and the assignment goes to that one.
            if (!needValue()) return false;
            if (!ParseInt(value, 0, 1, number)) {
                error = "bad value for " + flag + " (want 0 or 1)";
                return false;
            }
            (flag == "--ad-game-feat" ? config.enableGameFeat : config.enableIMobileIconAd) = number != 0;
            ++i;
        } else if (flag == "--ad-refresh-time") {
            if (!needValue()) return false;
            // Zero is allowed here, unlike in the two timeouts below. The upper limit is one day
            // in seconds, so the cast to int32_t cannot lose anything.
            if (!ParseInt(value, 0, 86400, number)) {
                error = "bad value for --ad-refresh-time (want 0..86400)";
                return false;
            }
            config.adRefreshTime = static_cast<int32_t>(number);
            ++i;
        } else if (flag == "--ranking-size") {
            if (!needValue()) return false;
            // The limit comes from the constant, but the message and the usage text spell out 500,
            // so all three must change together.
            if (!ParseInt(value, 1, ServerConfig::kMaxRankingSize, number)) {
                error = "bad value for --ranking-size (want 1..500)";
                return false;
            }
            config.rankingSize = static_cast<int>(number);
            ++i;
        } else if (flag == "--max-connections") {
            if (!needValue()) return false;
            if (!ParseInt(value, 1, ServerConfig::kMaxConnectionsLimit, number)) {
                error = "bad value for --max-connections (want 1..4096)";
                return false;
            }
            config.maxConnections = static_cast<int>(number);
            ++i;
        } else if (flag == "--max-connections-per-address") {
            if (!needValue()) return false;
            // Has the same upper limit as --max-connections, but the two values are not compared,
            // so they can be given in either order.
            if (!ParseInt(value, 1, ServerConfig::kMaxConnectionsLimit, number)) {
                error = "bad value for --max-connections-per-address (want 1..4096)";
                return false;
            }
            config.maxConnectionsPerAddress = static_cast<int>(number);
            ++i;
        } else if (flag == "--request-deadline") {
            if (!needValue()) return false;
            if (!ParseInt(value, 1, 3600, number)) {
                error = "bad value for --request-deadline (want 1..3600)";
                return false;
            }
            config.requestDeadlineSeconds = static_cast<int>(number);
            ++i;
        } else if (flag == "--idle-timeout") {
            if (!needValue()) return false;
            // Zero is refused, so neither this timeout nor the request deadline can be switched
            // off from the command line.
            if (!ParseInt(value, 1, 3600, number)) {
                error = "bad value for --idle-timeout (want 1..3600)";
                return false;
            }
            config.idleTimeoutSeconds = static_cast<int>(number);
            ++i;
        } else {
            // Flags are compared whole, so "--db=file" ends up here, and so does a stray word that
            // no option consumed.
            error = "unknown option " + flag;
            return false;
        }
    }
    return true;
}
