/*
 * Runs one moderation command against the game store and reports the outcome as text and an exit
 * code. RunAdminCommand matches the words against "top" or a row of its table, opens the store
 * through OpenStore, and then either prints a ranking with Top or calls the store method of the
 * row. Results go to out, and complaints to err.
 */
#include "server/AdminCommand.h"

#include "server/GameStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>

namespace {
constexpr int kDefaultTop = 20;

// Exactly ten digits; RunAdminCommand refuses anything else before it opens the store.
bool IsFriendID(const std::string& text) {
    return text.size() == 10 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::unique_ptr<GameStore> OpenStore(const ServerConfig& config, FILE* err) {
    // A mistyped path must not become a new, empty database.
    struct stat info {};
    // stat can only look for a file, so a PostgreSQL target skips this test and is left to
    // OpenGameStore to report.
    if (!IsPostgresTarget(config.databasePath) && stat(config.databasePath.c_str(), &info) != 0) {
        std::fprintf(err, "marrowgate-server admin: no database at %s\n", config.databasePath.c_str());
        return nullptr;
    }
    StoreOptions options;
    options.database = config.databasePath;
    options.fullSync = config.fullSync;
    // The whole time-out, where GameStoreOptions gives the server's own statements three quarters
    // of it.
    options.statementTimeoutMs = config.databaseTimeoutMs;
    std::string error;
    std::unique_ptr<GameStore> store = OpenGameStore(options, error);
    if (!store) std::fprintf(err, "marrowgate-server admin: %s\n", error.c_str());
    return store;
}

// The caller has already checked that there are two or three words and that the second is "time"
// or "coins".
int Top(GameStore& store, const std::vector<std::string>& words, FILE* out, FILE* err) {
    const bool time = words[1] == "time";
    long count = kDefaultTop;
    if (words.size() == 3) {
        char* end = nullptr;
        count = std::strtol(words[2].c_str(), &end, 10);
        // Trailing text leaves end short of the terminator, so "20x" is refused; an empty word
        // parses as 0 and fails the lower bound.
        if (*end != '\0' || count < 1 || count > ServerConfig::kMaxRankingSize) {
            std::fprintf(err, "marrowgate-server admin: bad count %s (want 1..%d)\n", words[2].c_str(),
                         ServerConfig::kMaxRankingSize);
            return 2;
        }
    }
    const std::vector<RankingRow> rows = time ? store.TimeRanking(int(count)) : store.CoinRanking(int(count));
    // An empty ranking is a valid answer, so the rows alone cannot show a failure; the store is
    // asked after the query.
    if (!store.Healthy()) {
        std::fputs("marrowgate-server admin: the database did not answer\n", err);
        return 1;
    }
    std::fprintf(out, "%-5s %-10s %10s  %s\n", "rank", "friend-id", time ? "time" : "coins", "nickname");
    for (const RankingRow& row : rows) {
        char score[32];
        // A time is split before its last two digits: 12345 prints as 123.45 and 605 as 6.05.
        if (time)
            std::snprintf(score, sizeof score, "%d.%02d", row.score / 100, row.score % 100);
        else
            std::snprintf(score, sizeof score, "%d", row.score);
        std::fprintf(out, "%-5d %-10s %10s  %s\n", row.rank, row.friendID.c_str(), score,
                     PrintableText(row.nickname).c_str());
    }
    return 0;
}
} // namespace

const char* AdminUsage() {
    return "usage: marrowgate-server admin [--config FILE] [--db PATH|CONNINFO] COMMAND\n"
           "  top time|coins [N]          the first N of a ranking (default 20): rank, friend ID, score,\n"
           "                              nickname\n"
           "  remove-scores FRIEND_ID     forget the player's times and coins (out of both rankings)\n"
           "  reset-nickname FRIEND_ID    clear the player's nickname\n"
           "  remove-player FRIEND_ID     delete the player and all that is stored of them\n";
}

std::string PrintableText(const std::string& text) {
    std::string shown;
    // Unsigned, so that bytes from 0x80 up, as in UTF-8 nicknames, pass through; as negative
    // values they would fall below 0x20 and be escaped.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            shown += escaped;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

// The shape of the command and the friend ID are checked before the store is opened; the count
// given to "top" is checked in Top, after it.
int RunAdminCommand(const ServerConfig& config, const std::vector<std::string>& words, FILE* out, FILE* err) {
    const std::string command = words.empty() ? std::string() : words[0];
    if (command == "help") {
        std::fputs(AdminUsage(), out);
        return 0;
    }
    // The size test comes first, so that words[1] is read only when it exists.
    const bool top = command == "top" && (words.size() == 2 || words.size() == 3) &&
                     (words[1] == "time" || words[1] == "coins");
    using Step = ModerationResult (GameStore::*)(const std::string&);
    // One row per command: a new one needs a GameStore method of the Step signature and the words
    // to print before the friend ID.
    struct Moderation {
        const char* command;
        Step step;
        const char* done;
    };
    static const Moderation kModerations[] = {
        {"remove-scores", &GameStore::RemoveScores, "removed the scores of"},
        {"reset-nickname", &GameStore::ResetNickname, "reset the nickname of"},
        {"remove-player", &GameStore::RemovePlayer, "removed the player"},
    };
    const Moderation* moderation = nullptr;
    for (const Moderation& m : kModerations)
        if (command == m.command && words.size() == 2) moderation = &m;
    if (!top && !moderation) {
        std::fputs(AdminUsage(), err);
        return 2;
    }
    if (moderation && !IsFriendID(words[1])) {
        // Not echoed: what was typed there may be an account ID, which is never shown.
        std::fprintf(err, "marrowgate-server admin: want a friend ID (10 digits) after %s\n",
                     command.c_str());
        return 2;
    }
    std::unique_ptr<GameStore> store = OpenStore(config, err);
    if (!store) return 1;
    if (top) return Top(*store, words, out, err);
    // moderation is set here: only "top", which has returned, gets past the checks without it.
    switch (((*store).*(moderation->step))(words[1])) {
    case ModerationResult::Done:
        std::fprintf(out, "%s %s\n", moderation->done, words[1].c_str());
        return 0;
    case ModerationResult::UnknownPlayer:
        std::fprintf(err, "marrowgate-server admin: no player %s\n", words[1].c_str());
        return 1;
    // Leaves the switch for the message and exit code after it.
    case ModerationResult::Failed:
        break;
    }
    std::fputs("marrowgate-server admin: the database refused the change\n", err);
    return 1;
}
