#pragma once
// Sub-page 2: the online time ranking the settings hold, drawn from the stored copy (so it shows
// offline) and redrawn when a fresh ranking is stored or the player's avatar changed. After a redraw
// it asks the server for the player's own record and sends the avatar again when the server's
// nickname differs from the local one.
#include "online/SocketManager.h"
#include "title/RankingPageFrame.h"
#include "title/TitleNodeBase.h"
#include <string>
#include <vector>

class CSettings;

class TitleNodeRanking : public TitleNodeBase, public SocketManagerDelegate {
public:
    enum State { kStateIdle = 0, kStateRedraw = 1, kStateSendAvatarInfo = 2 };

    static TitleNodeRanking* create();
    ~TitleNodeRanking() override;

    void Init() override;
    // A fresh ranking has been stored, or the avatar changed: the page redraws on its next tick.
    void OnRecvScoreResRanking() override;
    // The server's copy of the player's own record.
    void OnRecvAvatarResInfo(const std::vector<AvatarResInfo>& list) override;
    void UpdateRanking();

    // What the page collection knows of its ranking request: the message shown while there are no rows.
    void SetRankingStatus(title::RankingStatus status);
    const title::RankingMessage& GetMessage() const { return message; }

    int GetState() const { return state; }
    const std::vector<eng::RefPtr<eng::Node>>& GetItems() const { return items; }

protected:
    TitleNodeRanking() = default;

private:
    void tick(float dt);
    void tickUpdateRanking();
    void tickStateSendAvatarInfo();
    void RequestOwnRecord();

    eng::RefPtr<eng::SpriteBatchNode> dotBatch;
    std::vector<eng::RefPtr<eng::Node>> items;
    title::RankingMessage message;
    title::RankingStatus rankingStatus = title::RankingStatus::Unreachable;
    CSettings* settings = nullptr;
    int state = kStateIdle;
    bool ownRecordWanted = false;              // waits for the application's manager to be free
    eng::RefPtr<SocketManager> requestManager; // the page's own, for its own-record request
};
