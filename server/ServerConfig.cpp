/*
 * Turns option text into ServerConfig fields through one table, whose rows carry a name, help
 * text, the wanted form and the function that checks and stores a value. The command line parser
 * here and the readers of the config file and the environment take options from that table and
 * pass the text to OptionLayer::Apply, so a value meets the same check in each source. A refused
 * value comes back as false, and the caller words the message. Worker and loop counts left at 0
 * stay 0 in the config and are resolved from the database target when asked for.
 */
#include "server/ServerConfig.h"

#include "server/GameStore.h"
#include "server/ServerOptions.h"
#include "server/TrustedProxies.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {
// Takes the text only when all of it is a decimal number within min..max: strtol must stop at the
// terminator, so "30s" is refused. out is written only on success, so the caller's earlier value
// survives a refusal.
bool ParseInt(const char* text, long min, long max, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol reports overflow through errno but never resets it, so a stale error would make a
    // good number fail.
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < min || value > max) return false;
    out = value;
    return true;
}

// "1.2.3.4:PORT" or "[v6]:PORT", numeric addresses only.
bool ParseListen(const std::string& text, std::string& host, int& port) {
    // The last colon splits off the port, because an IPv6 address has colons of its own:
    // "[::1]:80" gives "[::1]" and "80". Without brackets, "::1:80" leaves "::1", which then fails
    // as an IPv4 address.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos) return false;
    std::string h = text.substr(0, colon);
    bool good = false;
    if (h.size() > 2 && h.front() == '[' && h.back() == ']') {
        h = h.substr(1, h.size() - 2);
        in6_addr probe{};
        good = inet_pton(AF_INET6, h.c_str(), &probe) == 1;
    } else {
        in_addr probe{};
        good = inet_pton(AF_INET, h.c_str(), &probe) == 1;
    }
    long p = 0;
    // host and port are stored only after both halves have passed, so a refused address never
    // leaves a new host with an old port.
    if (!good || !ParseInt(text.c_str() + colon + 1, 0, 65535, p)) return false;
    host = h;
    port = static_cast<int>(p);
    return true;
}

// The range is checked on the long, so the cast loses nothing as long as min and max fit Int. With
// a minimum of 1, as for db-workers, the 0 that means "use the store's default" cannot be given as
// an option; it only comes from leaving the option out.
template <typename Int> auto IntField(Int ServerConfig::*field, long min, long max) {
    return [field, min, max](ServerConfig& config, const std::string& text) {
        long number = 0;
        if (!ParseInt(text.c_str(), min, max, number)) return false;
        config.*field = static_cast<Int>(number);
        return true;
    };
}

// ParseSwitchValue writes the field itself, and only for a word it knows.
auto BoolField(bool ServerConfig::*field) {
    return [field](ServerConfig& config, const std::string& text) {
        return ParseSwitchValue(text, config.*field);
    };
}

// Narrower than BoolField: the text must be a number from 0 to 1, so "true" or "on" is refused
// here.
auto ZeroOneField(bool ServerConfig::*field) {
    return [field](ServerConfig& config, const std::string& text) {
        long number = 0;
        if (!ParseInt(text.c_str(), 0, 1, number)) return false;
        config.*field = number != 0;
        return true;
    };
}

// allowEmpty: an empty value means "none" (else it is refused).
auto TextField(std::string ServerConfig::*field, bool allowEmpty = false) {
    return [field, allowEmpty](ServerConfig& config, const std::string& text) {
        if (text.empty() && !allowEmpty) return false;
        config.*field = text;
        return true;
    };
}

// "off" leaves the host and port as they were. An address turns the side on again, so a flag can
// undo an "off" from the config file.
bool ApplyHttpListen(ServerConfig& config, const std::string& text) {
    if (text == "off") {
        config.httpEnabled = false;
        return true;
    }
    if (!ParseListen(text, config.httpListenHost, config.httpListenPort)) return false;
    config.httpEnabled = true;
    return true;
}

// rfind from position 0 is a prefix test. The origin is kept exactly as written and added to the
// list; emptying the list for a stronger source is the job of the option's clear function.
bool ApplyOrigin(ServerConfig& config, const std::string& origin) {
    if ((origin.rfind("http://", 0) != 0 && origin.rfind("https://", 0) != 0) ||
        origin.find_first_of(" \t\r\n") != std::string::npos)
        return false;
    config.allowedOrigins.push_back(origin);
    return true;
}

// The parsed block only proves that the text is well formed. The config keeps the text, so whoever
// matches addresses against it has to parse it again.
bool ApplyTrustedProxy(ServerConfig& config, const std::string& text) {
    AddressBlock block;
    if (!ParseAddressBlock(text, block)) return false;
    config.trustedProxies.push_back(text);
    return true;
}

// A null second entry marks a switch, which takes no value on the command line. The last entry,
// present only for the two list options, empties the list and also lets the name repeat in a
// config file. Ranges and defaults in the texts are written by hand, so they must change together
// with the IntField bounds and the defaults in ServerConfig.
std::vector<ServerOption> MakeOptions() {
    return {
        {"listen", "HOST:PORT", "the game port's address, IPv4 or [IPv6] (default 127.0.0.1:10005)",
         "HOST:PORT or [IPV6]:PORT, numeric",
         [](ServerConfig& c, const std::string& v) { return ParseListen(v, c.listenHost, c.listenPort); }},
        {"db", "PATH|CONNINFO",
         "SQLite database file (default marrowgate-server.db), or a PostgreSQL\n"
         "connection string (postgresql://... or key=value)",
         "a file or a connection string", TextField(&ServerConfig::databasePath)},
        {"db-workers", "N",
         "database connections, 1..64, shared out among the game loops (at\n"
         "least one each; default 1 for SQLite, 4 for PostgreSQL)",
         "1..64", IntField(&ServerConfig::databaseWorkers, 1, ServerConfig::kMaxDatabaseWorkers)},
        {"game-loops", "N",
         "threads serving the game port, 1..64, each with its share of the\n"
         "database connections and the connection limits in each (default 1\n"
         "for SQLite, 2 for PostgreSQL)",
         "1..64", IntField(&ServerConfig::gameLoops, 1, ServerConfig::kMaxGameLoops)},
        {"db-timeout", "MS",
         "answer a request the database has not finished by then with the\n"
         "failure answer, 100..600000 (default 5000)",
         "100..600000", IntField(&ServerConfig::databaseTimeoutMs, 100, 600000)},
        {"reuse-port", nullptr, "share the port with other server processes (SO_REUSEPORT)", "true or false",
         BoolField(&ServerConfig::reusePort)},
        {"ad-game-feat", "0|1", "answer to the GameFeat switch request (default 1)", "0 or 1",
         ZeroOneField(&ServerConfig::enableGameFeat)},
        {"ad-imobile-icon", "0|1", "answer to the i-mobile icon ad switch request (default 1)", "0 or 1",
         ZeroOneField(&ServerConfig::enableIMobileIconAd)},
        {"ad-refresh-time", "SECONDS", "answer to the ad refresh time request (default 30)", "0..86400",
         IntField(&ServerConfig::adRefreshTime, 0, 86400)},
        {"ranking-size", "N", "entries in each ranking list, 1..500 (default 100)", "1..500",
         IntField(&ServerConfig::rankingSize, 1, ServerConfig::kMaxRankingSize)},
        {"max-connections", "N", "concurrent connections, 1..4096 (default 128)", "1..4096",
         IntField(&ServerConfig::maxConnections, 1, ServerConfig::kMaxConnectionsLimit)},
        {"max-connections-per-address", "N", "connections one client address may hold, 1..4096 (default 64)",
         "1..4096", IntField(&ServerConfig::maxConnectionsPerAddress, 1, ServerConfig::kMaxConnectionsLimit)},
        {"idle-timeout", "SECONDS", "close a connection silent this long, 1..3600 (default 10; both ports)",
         "1..3600", IntField(&ServerConfig::idleTimeoutSeconds, 1, 3600)},
        {"request-deadline", "SECONDS",
         "close a connection whose request is not whole this long after\n"
         "its first byte, 1..3600 (default 5; both ports)",
         "1..3600", IntField(&ServerConfig::requestDeadlineSeconds, 1, 3600)},
        {"full-sync", nullptr, "make every write durable against power loss", "true or false",
         BoolField(&ServerConfig::fullSync)},
        {"quiet", nullptr, "no request log", "true or false", BoolField(&ServerConfig::quiet)},
        {"log-format", "text|json", "request log lines as text (default) or one JSON object each",
         "text or json",
         [](ServerConfig& c, const std::string& v) {
             // Checked first, because the comparison below would take any unknown word for "text".
             if (v != "text" && v != "json") return false;
             c.logJson = v == "json";
             return true;
         }},
        {"http-listen", "HOST:PORT", "the HTTP side's address, or off (default 127.0.0.1:10080)",
         "HOST:PORT, [IPV6]:PORT or off", ApplyHttpListen},
        {"content-dir", "PATH", "the files the HTTP side serves (default server/content)", "a folder",
         TextField(&ServerConfig::contentDirectory)},
        {"web-dir", "PATH", "also serve the web game's page from PATH at /", "a folder",
         TextField(&ServerConfig::webDirectory, true)},
        {"allow-origin", "ORIGIN",
         "a page origin (http://host:port) that may open the WebSocket at\n"
         "/ws besides the HTTP side's own address; repeatable",
         "http://HOST[:PORT] or https://HOST[:PORT]", ApplyOrigin,
         [](ServerConfig& c) { c.allowedOrigins.clear(); }},
        {"trusted-proxy", "ADDRESS/BITS",
         "a proxy (or block of them, IPv4 or IPv6) that names the client: by\n"
         "X-Forwarded-For on the HTTP side, by a PROXY header (v1 or v2) on\n"
         "the game port, which it must send; repeatable",
         "ADDRESS or ADDRESS/BITS, IPv4 or IPv6", ApplyTrustedProxy,
         [](ServerConfig& c) { c.trustedProxies.clear(); }},
    };
}
} // namespace

// Built on the first call and never changed afterwards, so the element pointers that
// FindServerOption returns and OptionLayer remembers stay valid.
const std::vector<ServerOption>& ServerOptions() {
    static const std::vector<ServerOption> options = MakeOptions();
    return options;
}

// The match is exact and case-sensitive. Null means an unknown name, which the flag and file
// parsers report as an error.
const ServerOption* FindServerOption(std::string_view name) {
    for (const ServerOption& option : ServerOptions())
        if (name == option.name) return &option;
    return nullptr;
}

std::string EnvironmentName(const ServerOption& option) {
    std::string name = "MARROWGATE_";
    // toupper is undefined for negative values, hence the cast to unsigned char first.
    // "log-format" becomes MARROWGATE_LOG_FORMAT.
    for (const char* p = option.name; *p; ++p)
        name += *p == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return name;
}

// Words match in lower case only, so "True" is refused. On a refusal out keeps its value.
bool ParseSwitchValue(const std::string& text, bool& out) {
    static const char* const yes[] = {"1", "true", "yes", "on"};
    static const char* const no[] = {"0", "false", "no", "off"};
    for (const char* word : yes)
        if (text == word) return out = true, true;
    for (const char* word : no)
        if (text == word) return out = false, true;
    return false;
}

// A layer stands for one source. The first time it meets a list option it empties what weaker
// sources left, and later values of the same source add up: two allow-origin lines in the file and
// one --allow-origin flag end as the flag's origin alone. Sharing a layer between sources would
// merge their lists instead.
bool OptionLayer::Apply(const ServerOption& option, const std::string& value, ServerConfig& config) {
    if (option.clear && std::find(cleared_.begin(), cleared_.end(), &option) == cleared_.end()) {
        option.clear(config);
        cleared_.push_back(&option);
    }
    return option.apply(config, value);
}

// Decided when asked, not while parsing, because a stronger source may still change databasePath.
// Call it once all sources are applied.
int EffectiveDatabaseWorkers(const ServerConfig& config) {
    if (config.databaseWorkers > 0) return config.databaseWorkers;
    return IsPostgresTarget(config.databasePath) ? 4 : 1;
}

int EffectiveGameLoops(const ServerConfig& config) {
    if (config.gameLoops > 0) return config.gameLoops;
    return IsPostgresTarget(config.databasePath) ? ServerConfig::kPostgresGameLoops : 1;
}

std::string ServerUsage() {
    std::string text = "usage: marrowgate-server [options]\n"
                       "       marrowgate-server backup [options] FILE\n"
                       "       marrowgate-server admin [options] COMMAND ...   (admin help: the commands)\n"
                       "  --config FILE             read options from FILE (lines \"name = value\"); also\n"
                       "                            from MARROWGATE_CONFIG\n";
    // Width of the left column. "  --listen HOST:PORT" has 20 characters and gets 8 spaces; "
    // --ad-refresh-time SECONDS" has 27, which would leave a single space, so its text moves to
    // the next line.
    constexpr size_t kColumn = 28;
    for (const ServerOption& option : ServerOptions()) {
        std::string head = std::string("  --") + option.name;
        if (option.value) head += std::string(" ") + option.value;
        // A long name puts its text on the next line, in the column.
        head += head.size() + 1 < kColumn ? std::string(kColumn - head.size(), ' ')
                                          : "\n" + std::string(kColumn, ' ');
        text += head;
        for (const char* p = option.help; *p; ++p) {
            // Help texts hold bare line breaks; each continuation line is indented here to the
            // same column.
            text += *p;
            if (*p == '\n') text += std::string(kColumn, ' ');
        }
        text += '\n';
    }
    text += "  --version                 print the version and exit\n"
            "Every option is also a line of the config file and a variable MARROWGATE_NAME (--db-workers:\n"
            "MARROWGATE_DB_WORKERS); a flag wins over the environment, the environment over the file.\n";
    return text;
}

// Applies the flags from left to right, so the last of a repeated single-valued flag wins. On
// failure the flags before the bad one are already in config, so the caller should not go on with
// it.
bool ParseServerArgs(int argc, const char* const* argv, ServerConfig& config, std::string& error, bool& help,
                     std::vector<std::string>* positional) {
    help = false;
    OptionLayer layer;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Help ends the parse at once: a bad flag before it is still an error, one after it is
        // never seen.
        if (flag == "--help" || flag == "-h") {
            help = true;
            return true;
        }
        // Only a leading "--" makes an option, so a word such as "-x" counts as positional.
        if (flag.rfind("--", 0) != 0) {
            if (!positional) {
                error = "unexpected argument " + flag;
                return false;
            }
            positional->push_back(flag);
            continue;
        }
        const std::string name = flag.substr(2);
        // Handled apart from the table, so a config file cannot name another config file: there
        // "config" is an unknown name.
        if (name == "config") {
            if (!value) {
                error = "missing value for " + flag;
                return false;
            }
            config.configFile = value;
            ++i;
            continue;
        }
        const ServerOption* option = FindServerOption(name);
        if (!option) {
            error = "unknown option " + flag;
            return false;
        }
        // A switch given as a flag reads as "1", so flags can only turn it on; the file and the
        // environment can also say "false".
        std::string text = "1";
        if (option->value) {
            if (!value) {
                error = "missing value for " + flag;
                return false;
            }
            // The next word is taken whatever it looks like, even if it starts with "--". The
            // extra step keeps the loop from reading it as a flag.
            text = value;
            ++i;
        }
        if (!layer.Apply(*option, text, config)) {
            error = "bad value for " + flag + " (want " + option->want + ")";
            return false;
        }
    }
    return true;
}
