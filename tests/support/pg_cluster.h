#pragma once
// A throwaway PostgreSQL cluster for tests and benchmarks: initdb into a temporary folder, the
// server on a Unix socket in that folder only (no TCP port), stopped and removed by the destructor.
// PostgreSQL refuses to run as root, so under root it runs as the "postgres" user. When anything is
// missing, running() is false and skipReason() says what, for the caller to skip with.
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace pgtest {

class PgCluster {
public:
    // durable: fsync on (for figures); tests run without it.
    explicit PgCluster(bool durable = false) { Start(durable); }
    ~PgCluster() {
        Resume();
        if (running_) Run(Bin("pg_ctl") + " -D " + dir_ + "/data -m immediate -w stop");
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    bool running() const { return running_; }
    const std::string& skipReason() const { return skipReason_; }
    std::string ConnectionString(const std::string& database = "postgres") const {
        return "host=" + dir_ + " port=5432 user=marrowgate dbname=" + database;
    }
    // A fresh, empty database; its connection string, or "" on failure.
    std::string CreateDatabase() {
        static std::atomic<int> counter{0};
        const std::string name = "mg_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        return Exec("postgres", "CREATE DATABASE " + name) ? ConnectionString(name) : std::string();
    }
    // Runs SQL on one database; the first value of the first row, or "" (and ok false).
    static std::string Query(const std::string& connection, const std::string& sql, bool* ok = nullptr) {
        PGconn* conn = PQconnectdb(connection.c_str());
        std::string value;
        bool fine = false;
        if (PQstatus(conn) == CONNECTION_OK) {
            PGresult* r = PQexec(conn, sql.c_str());
            const ExecStatusType s = PQresultStatus(r);
            fine = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
            if (s == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetvalue(r, 0, 0);
            PQclear(r);
        }
        PQfinish(conn);
        if (ok) *ok = fine;
        return value;
    }
    bool Exec(const std::string& database, const std::string& sql) {
        bool ok = false;
        Query(ConnectionString(database), sql, &ok);
        return ok;
    }

    // Freezes the whole server (the postmaster and every backend) with SIGSTOP, as a machine that
    // stops answering; Resume lets it go on. Pause returns false when nothing could be stopped.
    bool Pause() {
        paused_ = ServerPids();
        for (pid_t pid : paused_) kill(pid, SIGSTOP);
        return !paused_.empty();
    }
    void Resume() {
        for (pid_t pid : paused_) kill(pid, SIGCONT);
        paused_.clear();
    }
    // The postmaster and its children.
    std::vector<pid_t> ServerPids() const {
        std::vector<pid_t> pids;
        std::ifstream file(dir_ + "/data/postmaster.pid");
        pid_t postmaster = 0;
        if (!(file >> postmaster) || postmaster <= 0) return pids;
        pids.push_back(postmaster);
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            if (!std::getline(stat, line)) continue;
            // pid (name) state ppid ...: the name may hold spaces, so read after its closing ')'.
            const size_t close = line.rfind(')');
            if (close == std::string::npos) continue;
            char state = 0;
            long parent = 0;
            if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 &&
                parent == postmaster)
                pids.push_back(static_cast<pid_t>(std::atol(line.c_str())));
        }
        return pids;
    }

private:
    std::string Bin(const std::string& tool) const { return binDir_ + "/" + tool; }
    // Runs a command as the cluster's owner; true on exit status 0.
    bool Run(const std::string& command) const {
        const std::string full = (asUser_.empty() ? "" : "runuser -u " + asUser_ + " -- ") + command + " >>" +
                                 dir_ + "/tool.log 2>&1";
        return std::system(full.c_str()) == 0;
    }
    void Start(bool durable) {
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
            if (access((entry.path() / "bin/initdb").c_str(), X_OK) == 0)
                found.push_back(entry.path() / "bin");
        if (found.empty()) {
            skipReason_ = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb; make deps)";
            return;
        }
        std::sort(found.begin(), found.end());
        binDir_ = found.back();
        std::string pattern = "/tmp/mg-pg-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            skipReason_ = "cannot make a temporary folder";
            return;
        }
        dir_ = pattern;
        if (geteuid() == 0) {
            const passwd* user = getpwnam("postgres");
            if (!user || chown(dir_.c_str(), user->pw_uid, user->pw_gid) != 0) {
                skipReason_ = "running as root and there is no usable \"postgres\" user to run PostgreSQL as";
                return;
            }
            asUser_ = "postgres";
        }
        if (!Run(Bin("initdb") + " -D " + dir_ +
                 "/data -A trust -U marrowgate -E UTF8 --locale=C --no-sync")) {
            skipReason_ = "initdb failed (see " + dir_ + "/tool.log)";
            return;
        }
        const std::string options = "-k " + dir_ + " -p 5432 -c listen_addresses= -c max_connections=300" +
                                    (durable ? std::string() : std::string(" -c fsync=off"));
        if (!Run(Bin("pg_ctl") + " -D " + dir_ + "/data -l " + dir_ + "/server.log -w -t 60 -o \"" + options +
                 "\" start")) {
            skipReason_ = "the PostgreSQL server did not start (see " + dir_ + "/server.log)";
            return;
        }
        running_ = true;
    }

    std::string binDir_;
    std::string dir_;
    std::string asUser_;
    std::string skipReason_;
    bool running_ = false;
    std::vector<pid_t> paused_;
};

// Resumes a paused cluster on every way out of a test.
class PauseScope {
public:
    explicit PauseScope(PgCluster& cluster) : cluster_(cluster) { paused_ = cluster_.Pause(); }
    ~PauseScope() { cluster_.Resume(); }
    PauseScope(const PauseScope&) = delete;
    PauseScope& operator=(const PauseScope&) = delete;
    bool paused() const { return paused_; }
    void Resume() { cluster_.Resume(); }

private:
    PgCluster& cluster_;
    bool paused_ = false;
};

// One cluster per test process, started on first use and stopped at exit.
inline PgCluster& SharedCluster() {
    static PgCluster cluster;
    return cluster;
}

} // namespace pgtest
