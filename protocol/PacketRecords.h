#pragma once
// Records carried by the avatar and ranking packets.
#include <cstdint>
#include <string>

// One avatar record of an avatar-info answer.
struct AvatarResInfo {
    std::string friendID;
    std::string nickname;
    int32_t type = 0;
    int32_t score = 0; // best clear time in hundredths; 0 or less: none
};

// One entry of the time ranking or the coin ranking.
struct ScoreResRankingInfo {
    std::string friendID;
    std::string nickname;
    int32_t avatarType = 0;
    int32_t score = 0; // best clear time (time ranking) or coin count (coin ranking)
    int32_t rank = 0;
};
