#pragma once
// Serves one request body: decodes it, applies the game's rules against the database and builds the
// answer body, if the request has one. Knows nothing of sockets, nor which store it has.
#include "server/GameStore.h"
#include "server/ServerConfig.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RequestResult {
    bool served = false; // false: not a request we serve, or a malformed one
    // The database failed the request's group: nothing of it may count as done, and the client is
    // told so (as it is on a time-out), so that it sends again.
    bool failed = false;
    std::vector<uint8_t> reply; // empty: nothing to answer
    // The answer already in its frame (header, CRC, scrambled body) when it is one the handler keeps:
    // every connection that gets it sends the same bytes. reply is empty then.
    std::shared_ptr<const std::vector<uint8_t>> framed;
    std::string summary; // one log line's worth; never holds an account ID
};

class RequestHandler {
public:
    static constexpr size_t kMaxNicknameBytes = 32;
    static constexpr int32_t kMaxAvatarType = 1000;

    // Without a store, only the requests that need none are served (see NeedsStore).
    RequestHandler(GameStore* store, const ServerConfig& config) : store_(store), config_(config) {}
    RequestResult Handle(const uint8_t* body, size_t length);
    // Whether serving this body reads or writes the store (the ad answers come from the settings).
    static bool NeedsStore(const uint8_t* body, size_t length);
    // Whether serving this body may write (reads need no transaction of their own).
    static bool Writes(const uint8_t* body, size_t length);
    // The player row a write locks (its account ID), "" for others. A group serves its writes in this
    // order, so that two groups in flight at once never wait for each other's rows crosswise.
    static std::string LockOrder(const uint8_t* body, size_t length);
    // Drops the cached ranking answer (its group was undone).
    void ForgetCachedAnswers() { rankingAnswerValid_ = false; }

    static bool IsValidNickname(const std::string& nickname);

private:
    RequestResult MakeAccount(const uint8_t* body, size_t length);
    RequestResult CheckFriendID(const uint8_t* body, size_t length);
    RequestResult AppIconClick(const uint8_t* body, size_t length);
    RequestResult SetAvatarInfo(const uint8_t* body, size_t length);
    RequestResult AvatarInfo(const uint8_t* body, size_t length);
    RequestResult SendScore(const uint8_t* body, size_t length);
    RequestResult Ranking(const uint8_t* body, size_t length);
    RequestResult AdSwitch(const uint8_t* body, size_t length, bool gameFeat);
    RequestResult AdRefreshTime(const uint8_t* body, size_t length);

    GameStore* store_;
    const ServerConfig& config_;
    // The ranking answer in its frame, kept until a score or an avatar changes here, or until the
    // store's change token says another connection committed. Stores without a token are read every
    // time.
    std::shared_ptr<const std::vector<uint8_t>> rankingFrame_;
    bool rankingAnswerValid_ = false;
    uint64_t rankingToken_ = 0;
};
