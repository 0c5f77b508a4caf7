// The web page's internet check: a WebSocket to the game server's /ws that opens (and is closed at
// once) within a few seconds, asked of the page (host/web/net-library.js). Nothing here waits: a
// question answers from the last probe and, once that answer has stood for ten seconds, starts a new
// one. The page starts the game only after the first answer is in.
#include "host/desktop/InternetCheck.h"

extern "C" int mg_net_online(const char* host, int port);

InternetCheck::InternetCheck(std::string host, int port) : host_(std::move(host)), port_(port) {}

InternetCheck::~InternetCheck() = default;

bool InternetCheck::CanConnect(const std::string& host, int port, int /*timeoutMs*/) {
    return mg_net_online(host.c_str(), port) == 1;
}

bool InternetCheck::IsConnected() {
    if (forced_) return *forced_;
    return CanConnect(host_, port_, 0);
}

void InternetCheck::StartRefresh() {}
