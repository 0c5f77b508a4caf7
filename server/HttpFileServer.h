#pragma once
// Where the server's HTTP side will stand: plain GET of files below one directory, for the ad-mediation
// file ("/fernwild/ad_info/") and the app list with its icons ("/fernwild/app_info/"). It will run as a
// second listener beside GameServer in the same process (its own port, its own loop thread), sharing
// nothing with the game protocol but the process. Not built yet: Start refuses.
#include <string>

class HttpFileServer {
public:
    HttpFileServer(std::string host, int port, std::string rootDirectory)
        : host_(std::move(host)), port_(port), root_(std::move(rootDirectory)) {}

    bool Start(std::string& error) {
        error = "the HTTP file server is not built yet";
        return false;
    }
    void Run() {}
    void RequestStop() {}

private:
    std::string host_;
    int port_;
    std::string root_;
};
