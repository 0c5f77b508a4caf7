#pragma once
// The friends' ranking: asks the server for the records of every friend the player added plus the
// player's own and lists them by best total clear time. Tapping a friend's row offers to remove that
// friend. Closes with CloseScreen(0).
#include "engine/core/Ref.h"
#include "online/SocketManager.h"
#include "title/TitleNodeAvatarBase.h"
#include "title/TitleNodeAvatarDelegate.h"
#include <string>
#include <vector>

class TitleNodeAvatarDeleteRanking;

// One listed entry.
class AvatarRankingInfo : public eng::Ref {
public:
    static AvatarRankingInfo* create(const AvatarResInfo& record);
    int type = 0;
    int score = 0;
    std::string friendID;
    std::string nickName;
};

class TitleNodeAvatarRanking : public TitleNodeAvatarBase,
                               public TitleNodeAvatarDelegate,
                               public SocketManagerDelegate {
public:
    enum State { kStateIdle = 0, kStateReceived = 2 };
    // What a touch began on: the close button, or row r as kPressedFirstRow + r.
    enum Pressed { kPressedNone = 0, kPressedClose = 1, kPressedFirstRow = 2 };
    static constexpr int kMaxRows = 8;
    static constexpr float kRowDelay = 0.15f;
    // No answer by then: the page says the server could not be reached.
    static constexpr float kRequestTimeout = 10.0f;

    static TitleNodeAvatarRanking* create(TitleNodeAvatarDelegate* delegate);
    ~TitleNodeAvatarRanking() override;
    void Init() override;

    // The delete confirmation closed: 1 removes the friend, 0 keeps it.
    void CloseScreen(int value) override;
    void OnRecvAvatarResInfo(const std::vector<AvatarResInfo>& list) override;
    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheMoved(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;
    bool GoBack() override;
    void UpdateAvatarRankingInfo();

    // The request list: the stored friends in order, then the player unless already listed.
    static std::vector<std::string> RequestList(const std::vector<std::string>& friends,
                                                const std::string& own);
    // Records by best time, records without a time last, ties in the order received.
    static std::vector<AvatarResInfo> OrderRecords(std::vector<AvatarResInfo> records);

    const std::vector<eng::RefPtr<AvatarRankingInfo>>& GetEntries() const { return entries; }
    std::string GetStatusText() const;
    bool IsStatusVisible() const;
    size_t GetRowCount() const { return rows.size(); }
    bool IsWaiting() const { return pendingManager != nullptr || !requestList.empty(); }

protected:
    TitleNodeAvatarRanking() = default;

private:
    void tick(float dt);
    void TakeRecords();
    void RequestRecords();
    int RowAt(const eng::Vec2& gl) const;

    TitleNodeAvatarDelegate* delegate = nullptr;
    eng::RefPtr<eng::LabelTTF> statusLabel;
    eng::RefPtr<eng::Sprite> closeButton, closePressed;
    std::vector<eng::RefPtr<eng::Sprite>> rows;
    std::vector<eng::RefPtr<eng::Node>> rowItems;
    std::vector<eng::RefPtr<AvatarRankingInfo>> entries;
    std::vector<AvatarResInfo> received;
    std::vector<std::string> requestList; // to be sent once the application's manager is free
    eng::RefPtr<TitleNodeAvatarDeleteRanking> subScreen;
    float timer = kRowDelay;
    float waited = 0;
    int state = kStateIdle;
    int pressed = kPressedNone;
    int selected = -1;
    eng::RefPtr<SocketManager> ownManager;
    SocketManager* pendingManager = nullptr; // ownManager while our request is outstanding
};
