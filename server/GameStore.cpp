/*
 * Picks the storage backend from the text of the database target and turns that target into
 * something fit for a log. Opening and describing ask the same test, so they agree on which
 * targets are PostgreSQL; whatever the test rejects is taken as a SQLite file path. A store is
 * handed out only after its own Open succeeded.
 */
#include "server/GameStore.h"

#include "server/PostgresGameStore.h"
#include "server/SqliteGameStore.h"

#include <libpq-fe.h>

#include <cctype>

bool IsPostgresTarget(const std::string& database) {
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0) return true;
    // libpq's keyword form starts with "keyword=" (a file path with '=' in it can be written ./a=b).
    size_t i = 0;
    while (i < database.size() && std::isspace(static_cast<unsigned char>(database[i]))) ++i;
    // The keyword needs at least one character: "host = db" stops at '=' after the spaces and is a
    // connection string, while "=db" has i equal to start and "./a=b" stops at the dot, so both
    // are paths.
    const size_t start = i;
    while (i < database.size() &&
           (std::isalnum(static_cast<unsigned char>(database[i])) || database[i] == '_'))
        ++i;
    while (i < database.size() && std::isspace(static_cast<unsigned char>(database[i]))) ++i;
    return i > start && i < database.size() && database[i] == '=';
}

std::string DescribeDatabase(const std::string& database) {
    if (!IsPostgresTarget(database)) return database;
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(database.c_str(), &parseError);
    // The parser's message may quote the string, password and all.
    PQfreemem(parseError);
    if (!options) return "postgresql (unreadable connection string)";
    std::string text = "postgresql";
    // The array ends at a null keyword; options that were not set come with a null val.
    for (const PQconninfoOption* o = options; o->keyword; ++o) {
        const std::string key = o->keyword;
        if (!o->val || !*o->val) continue;
        // Only these keys are copied, so any other option stays out of the log until it is listed
        // here.
        if (key == "host" || key == "hostaddr" || key == "port" || key == "dbname" || key == "user")
            text += " " + key + "=" + o->val;
    }
    PQconninfoFree(options);
    return text;
}

std::unique_ptr<GameStore> OpenGameStore(const StoreOptions& options, std::string& error) {
    if (IsPostgresTarget(options.database)) {
        auto store = std::make_unique<PostgresGameStore>();
        if (!store->Open(options.database, options.statementTimeoutMs, error)) return nullptr;
        return store;
    }
    auto store = std::make_unique<SqliteGameStore>();
    if (!store->Open(options.database, options.fullSync, error)) return nullptr;
    return store;
}
