#pragma once
// The game's client of its online service. Each request opens its own connection, waits for the
// server's accept packet, sends one request and handles at most one answer. Network events are
// decoded on the connection's worker thread and acted on in the main thread (PostToMainThread), so
// settings writes and delegate calls always happen on the main thread. A score the server says it did
// not store (a reset, a WebSocket close other than the normal one) is sent again once the next request
// has finished; the server keeps the best of what it is sent, so a repeat changes nothing.
#include "engine/core/Ref.h"
#include "online/ServerAddress.h"
#include "online/SocketManagerImpl.h"
#include "protocol/PacketRecords.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CSettings;
class CPacketBase;

// Implemented by callers; every operation has an empty default. Called on the main thread only.
class SocketManagerDelegate {
public:
    virtual ~SocketManagerDelegate() = default;
    // result > 0: the friend ID exists (nickname is that player's); 0: it does not; -1: no answer.
    virtual void OnRecvSystemResCheckFriendID(int /*result*/, const char* /*nickname*/) {}
    // The list is valid during the call only.
    virtual void OnRecvAvatarResInfo(const std::vector<AvatarResInfo>& /*list*/) {}
    // The rankings have been stored in the settings.
    virtual void OnRecvScoreResRanking() {}
};

// What a manager needs from the application. The services fill it (GameAppBase::CreateSocketManager);
// tests build their own.
struct SocketManagerContext {
    CSettings* settings = nullptr;
    int appNo = 0;
    std::function<bool()> isInternetConnection; // empty: always online
    std::string host;                           // game server host (dotted address or name)
    int port = 0;
    bool tls = false;           // TLS to the server, its certificate verified (ServerAddress)
    std::string extraTrustFile; // tests only: CA certificates trusted beside the system's
};

class SocketManager : public eng::Ref {
public:
    enum State {
        StateIdle = 0,
        StateWaitMakeAccount = 2,
        StateSendAvatarInfo = 3,
        StateCheckFriendID = 4,
        StateAvatarReqInfo = 5,
        StateSendScore = 6,
        StateSendAppIconClick = 7,
        StateReqRanking = 8,
        StateReqEnableGameFeat = 9,
        StateReqEnableIMobileIconAd = 10,
        StateReqRefreshTime = 11,
    };
    static constexpr int kOSType = 1;

    // An autoreleased manager bound to an explicit context.
    static SocketManager* createWithContext(const SocketManagerContext& context);

    ~SocketManager() override;

    void MakeNewAccount();
    void SendAvatarInfo();
    void ReqCheckFriendID(const char* friendID, SocketManagerDelegate* delegate);
    void AvatarReqInfo(const std::vector<std::string>& friendIDs, SocketManagerDelegate* delegate);
    void SendScore(int score, int firstTime, int coinCount);
    void SendAppIconClick(int screenType, int appNo);
    void ReqRanking(SocketManagerDelegate* delegate);
    void ReqEnableGameFeat();
    void ReqEnableIMobileIconAd();
    void ReqRefreshTime();

    bool IsStateIdle() const { return state_ == StateIdle; }
    bool IsEnableConnect() const;
    // Forgets the delegate: the request in progress finishes without a callback.
    void Cancel() { delegate_ = nullptr; }
    int GetState() const { return state_; }
    // A score that the server said it did not store, waiting to be sent again.
    bool HasUnsentScore() const { return unsentScore_.has_value(); }
    // Managers of the process with a request in progress.
    static int BusyCount();

    // Main thread: one event of the current connection (SocketManagerImpl delivers it).
    void OnNetworkEvent(const SocketManagerImpl::NetworkEvent& event);

private:
    explicit SocketManager(const SocketManagerContext& context);

    // Records the request and opens its connection.
    void StartRequest(int state, std::unique_ptr<CPacketBase> packet, bool setDelegate,
                      SocketManagerDelegate* delegate);
    void Connect();
    void Disconnect();
    const std::string& AccountID() const;
    bool HasSettings() const { return context_.settings != nullptr; }

    void OnRecv(const uint8_t* body, size_t length);
    void OnDisconnect(bool failed);
    void ResendScore();
    void OnAccept();
    void OnResMakeAccount(const uint8_t* body, size_t length);
    void OnResCheckFriendID(const uint8_t* body, size_t length);
    void OnResAvatarInfo(const uint8_t* body, size_t length);
    void OnResRanking(const uint8_t* body, size_t length);
    void OnResAd(uint32_t command, const uint8_t* body, size_t length);
    // Returns to idle and closes the connection.
    void Finish();
    void SetState(int state);

    SocketManagerContext context_;
    eng::RefPtr<SocketManagerImpl> impl_;
    SocketManagerDelegate* delegate_ = nullptr;
    std::unique_ptr<CPacketBase> pendingPacket_;
    int state_ = StateIdle;
    struct Score {
        int score = 0, firstTime = 0, coinCount = 0;
    };
    std::optional<Score> scoreInFlight_; // the score request's values while it runs
    std::optional<Score> unsentScore_;
};
