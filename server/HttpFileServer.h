#pragma once
// The server's HTTP side: plain GET of files below one directory, for the ad-mediation file
// ("/fernwild/ad_info/") and the app list with its icons ("/fernwild/app_info/"). A second listener
// beside GameServer in the same process, on its own port and its own loop thread; one epoll loop over
// the listener and every connection, keep-alive with an idle time-out.
#include "server/HttpContent.h"
#include "server/ListeningSocket.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

class HttpFileServer {
public:
    static constexpr int kMaxConnections = 256;
    static constexpr int kIdleTimeoutSeconds = 10;

    HttpFileServer(std::string host, int port, std::string rootDirectory);
    ~HttpFileServer();
    HttpFileServer(const HttpFileServer&) = delete;
    HttpFileServer& operator=(const HttpFileServer&) = delete;

    // Checks the directory and starts listening; the port is known after this (0: any free one).
    bool Start(std::string& error);
    int Port() const { return socket_.Port(); }
    // Serves until RequestStop.
    void Run();
    // Safe from any thread and from a signal handler.
    void RequestStop();

    uint64_t ServedCount() const { return served_.load(); }
    void SetQuiet(bool quiet) { quiet_ = quiet; }

private:
    struct Connection {
        int fd = -1;
        std::string in;
        std::string out;
        size_t outSent = 0;
        bool closeAfterWrite = false;
        long lastActive = 0;
    };

    void AcceptAll();
    void OnReadable(Connection& connection);
    // Answers every complete request in the input; false when the connection must close at once.
    void HandleInput(Connection& connection);
    void Queue(Connection& connection, int status, const std::string& contentType, const std::string& body,
               bool headOnly, bool close, const char* extraHeader = nullptr);
    bool Pump(Connection& connection);
    void UpdateInterest(Connection& connection);
    void CloseConnection(int fd);
    void SweepIdle();

    std::string host_;
    int requestedPort_;
    HttpContent content_;
    ListeningSocket socket_;
    bool quiet_ = false;
    std::map<int, std::unique_ptr<Connection>> connections_;
    std::atomic<uint64_t> served_{0};
};
