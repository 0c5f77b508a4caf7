#pragma once
// What a host hands the game when it makes it, beside the host object itself (which carries the
// language and the folders): where the game server and the downloads are. The desktop fills it from
// its command line and environment, the page from its address, the phone library from the build.
// Nothing below the hosts reads the environment for these.
#include "online/ServerAddress.h"
#include "protocol/DownloadNames.h"

#include <string>

struct GameSettings {
    ServerAddress server = BuildServerAddress();
    // http(s)://HOST[:PORT] of the ad info and the app list, without a trailing slash.
    std::string downloadHost = ads::DownloadHostOr("");
};
