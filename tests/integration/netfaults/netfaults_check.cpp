// The network-fault suite's checker: reads the database and the load clients' logs (client_log.h)
// on its own, knowing nothing of the server's code, and says what was lost.
//   netfaults_check --db CONNINFO --log FILE [--log FILE...]
// Exit 0 when no acknowledged account, name or score is missing, no friend ID is held twice, every
// stored best is the best of what was stored, and nothing is stored that no client sent.
#include "client_log.h"

#include <libpq-fe.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using netfaults::LogLine;
using Score = std::tuple<int, int, int>; // time, first time, coins

// Rebuilds from the logs what the clients sent and were told, then holds the database against it.
// main reads every log before it opens the connection, because the accounts and counts ReadLog
// gathers are what CheckDatabase compares with; Report comes last. Findings collect in one list
// instead of stopping the run, and a single one makes the exit code 1, while 2 means the check
// could not be made. An empty friendID here marks an account that no acknowledged make introduced.
struct ClientAccount {
    std::string friendID;
    bool named = false;
    std::string nickname, type;
    std::vector<Score> acked, sent; // sent: every attempt, whatever its outcome
};

// Owns one result for its lifetime. Copying is deleted because two copies would both clear the
// same PGresult.
class Query {
public:
    Query(PGconn* conn, const char* sql, const std::vector<std::string>& params) {
        // Holds pointers into params, not copies, which is enough because PQexecParams returns
        // only after the query is done. The null type list lets the database infer parameter
        // types, and the final 0 asks for results as text, which text() and number() rely on.
        std::vector<const char*> values;
        for (const std::string& p : params) values.push_back(p.c_str());
        result_ = PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    }
    ~Query() { PQclear(result_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    bool ok() const { return PQresultStatus(result_) == PGRES_TUPLES_OK; }
    const char* error() const { return PQresultErrorMessage(result_); }
    int rows() const { return PQntuples(result_); }
    std::string text(int row, int column) const { return PQgetvalue(result_, row, column); }
    bool null(int row, int column) const { return PQgetisnull(result_, row, column) != 0; }
    // A NULL reads as an empty string and so becomes 0 here; ask null() first where the two must
    // differ, as for the best time.
    int number(int row, int column) const { return std::atoi(PQgetvalue(result_, row, column)); }

private:
    PGresult* result_;
};

class Checker {
public:
    // Returns false only when the file cannot be opened. A line that does not parse is recorded as
    // a problem and left out of the request counts.
    bool ReadLog(const std::string& path) {
        std::ifstream in(path);
        if (!in) return false;
        for (std::string text; std::getline(in, text);) {
            LogLine l;
            if (!netfaults::ParseLine(text, l)) {
                Problem("unreadable log line in " + path + ": " + text);
                continue;
            }
            ++requests_;
            if (l.outcome == "ok") ++acknowledged_;
            if (l.outcome == "failed") ++failed_;
            if (l.outcome == "unknown") ++unknown_;
            if (l.kind == "make") {
                // Counts every attempt, answered or not, since any of them may have stored an
                // account; CheckDatabase uses it as the upper bound.
                ++makes_;
                if (l.outcome != "ok") continue;
                // Must run before the entry is filled in below. Avatar and score lines create
                // entries too, so an account's make line has to be read before its other lines,
                // also across several logs.
                if (accounts_.count(l.fields[0])) Problem("one account ID handed out twice: " + l.fields[1]);
                if (!friendIDs_.insert(l.fields[1]).second)
                    Problem("one friend ID handed out twice: " + l.fields[1]);
                accounts_[l.fields[0]].friendID = l.fields[1];
            } else if (l.kind == "avatar" && l.outcome == "ok") {
                ClientAccount& a = accounts_[l.fields[0]];
                a.named = true;
                a.nickname = l.fields[1];
                a.type = l.fields[2];
            } else if (l.kind == "score") {
                const Score s{std::atoi(l.fields[1].c_str()), std::atoi(l.fields[2].c_str()),
                              std::atoi(l.fields[3].c_str())};
                ClientAccount& a = accounts_[l.fields[0]];
                // Kept whatever the outcome: a score the client heard nothing about may still have
                // been stored. CheckAccount allows every sent score but demands only the
                // acknowledged ones.
                a.sent.push_back(s);
                if (l.outcome == "ok") a.acked.push_back(s);
            }
        }
        return true;
    }

    void CheckDatabase(PGconn* conn) {
        Query dupes(conn, "SELECT friend_id FROM players GROUP BY friend_id HAVING COUNT(*) > 1", {});
        if (!dupes.ok()) return Problem(std::string("reading players: ") + dupes.error());
        for (int r = 0; r < dupes.rows(); ++r) Problem("friend ID stored twice: " + dupes.text(r, 0));
        Query all(conn, "SELECT COUNT(*) FROM players", {});
        // The -1 after a failed count makes orphans_ negative, so the range check below reports
        // it.
        stored_ = all.ok() ? all.number(0, 0) : -1;
        for (const auto& [id, account] : accounts_) CheckAccount(conn, id, account);
        // Accounts nobody was told of: made while the client heard "failed" or nothing. Harmless
        // leftovers, but never more than the attempts that were not acknowledged.
        orphans_ = stored_ - int(friendIDs_.size());
        // With 100 attempts and 95 acknowledged, 95 to 100 stored accounts pass: 98 leaves 3
        // orphans out of 5 allowed, 94 gives -1 and 101 gives 6. The players table must hold this
        // run's accounts only.
        if (orphans_ < 0 || orphans_ > makes_ - int(friendIDs_.size()))
            Problem("stored accounts " + std::to_string(stored_) + " do not match the " +
                    std::to_string(makes_) + " attempts");
    }

    int Report() const {
        std::printf("checker: requests %d, acknowledged %d, told failed %d, unanswered %d, lost %d; accounts "
                    "%zu acknowledged, %d stored, %d never acknowledged\n",
                    requests_, acknowledged_, failed_, unknown_, lost_, friendIDs_.size(), stored_, orphans_);
        const size_t shown = std::min<size_t>(problems_.size(), 20);
        for (size_t i = 0; i < shown; ++i) std::printf("checker: PROBLEM %s\n", problems_[i].c_str());
        if (shown < problems_.size()) std::printf("checker: ... and %zu more\n", problems_.size() - shown);
        return problems_.empty() ? 0 : 1;
    }

private:
    void Problem(const std::string& text) { problems_.push_back(text); }
    // A loss is also a problem, so lost_ counts a part of what problems_ holds and by itself makes
    // the run fail.
    void Lost(const std::string& text) {
        ++lost_;
        Problem("lost: " + text);
    }

    void CheckAccount(PGconn* conn, const std::string& id, const ClientAccount& account) {
        const std::string who = "account " + (account.friendID.empty() ? "?" : account.friendID);
        if (account.friendID.empty())
            return Problem("a log line names an account no make-account acknowledged");
        // The table keeps the hex SHA-256 of the account ID, so the logged ID is hashed in the
        // query. The checks below read columns by position, so a change to this list must be
        // carried into their indexes.
        Query player(conn,
                     "SELECT id, friend_id, nickname, avatar_type, best_time, coins, first_time FROM players"
                     " WHERE account_hash = encode(sha256(convert_to($1, 'UTF8')), 'hex')",
                     {id});
        if (!player.ok()) return Problem(std::string("reading a player: ") + player.error());
        // Stops here because the later checks need this row; a wrong friend ID or name is noted
        // and the scores are still checked.
        if (player.rows() != 1) return Lost(who + " (acknowledged, not stored)");
        if (player.text(0, 1) != account.friendID)
            Problem(who + " stored with friend ID " + player.text(0, 1));
        if (account.named && (player.text(0, 2) != account.nickname || player.text(0, 3) != account.type))
            Lost(who + " half made: its acknowledged name is not stored");
        Query rows(conn, "SELECT score, first_time, coins FROM score_submissions WHERE player_id = $1",
                   {player.text(0, 0)});
        if (!rows.ok()) return Problem(std::string("reading scores: ") + rows.error());
        // Whole triples are compared, so an acknowledged score stored with the wrong coins shows
        // up twice: as one no client sent and as one lost.
        std::set<Score> stored;
        // INT_MAX stands for "no best time" and is matched with a NULL best_time further down.
        int best = INT_MAX, coins = 0;
        for (int r = 0; r < rows.rows(); ++r) {
            const Score s{rows.number(r, 0), rows.number(r, 1), rows.number(r, 2)};
            stored.insert(s);
            if (std::find(account.sent.begin(), account.sent.end(), s) == account.sent.end())
                Problem(who + " has a score no client sent: " + std::to_string(std::get<0>(s)));
            // Times of 0 or less never become the best, but their coins still count. Rows with
            // times 0, 42 and 57 and coins 50, 10 and 30 give a best of 42 and coins of 50, the
            // largest value and not the sum.
            if (std::get<0>(s) > 0) best = std::min(best, std::get<0>(s));
            coins = std::max(coins, std::get<2>(s));
        }
        for (const Score& s : account.acked)
            if (!stored.count(s)) Lost(who + " score " + std::to_string(std::get<0>(s)) + " (acknowledged)");
        const int storedBest = player.null(0, 4) ? INT_MAX : player.number(0, 4);
        if (storedBest != best)
            Problem(who + " best time " + (player.null(0, 4) ? "none" : player.text(0, 4)) +
                    ", its scores say " + (best == INT_MAX ? "none" : std::to_string(best)));
        if (player.number(0, 5) != coins)
            Problem(who + " coins " + player.text(0, 5) + ", its scores say " + std::to_string(coins));
    }

    std::map<std::string, ClientAccount> accounts_;
    // Acknowledged friend IDs only, so its size is the number of accounts that must exist.
    // accounts_ may hold more, through lines that name an unknown account.
    std::set<std::string> friendIDs_;
    std::vector<std::string> problems_;
    int requests_ = 0, acknowledged_ = 0, failed_ = 0, unknown_ = 0, lost_ = 0, makes_ = 0;
    int stored_ = 0, orphans_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    std::string db;
    std::vector<std::string> logs;
    // Takes arguments in pairs: a flag left without a value at the end is not read, and an unknown
    // flag is skipped with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--db")
            db = argv[i + 1];
        else if (flag == "--log")
            logs.push_back(argv[i + 1]);
    }
    if (db.empty() || logs.empty()) {
        std::fprintf(stderr, "usage: netfaults_check --db CONNINFO --log FILE [--log FILE...]\n");
        return 2;
    }
    Checker checker;
    // One unreadable log ends the run, because scores recorded only there would otherwise look as
    // if no client had sent them.
    for (const std::string& path : logs)
        if (!checker.ReadLog(path)) {
            std::fprintf(stderr, "netfaults_check: cannot read %s\n", path.c_str());
            return 2;
        }
    PGconn* conn = PQconnectdb(db.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "netfaults_check: cannot reach the database: %s", PQerrorMessage(conn));
        // libpq hands back a connection object even when connecting fails, so it has to be
        // released on this path too.
        PQfinish(conn);
        return 2;
    }
    checker.CheckDatabase(conn);
    PQfinish(conn);
    return checker.Report();
}
