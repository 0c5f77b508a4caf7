#pragma once
// The second page of the title scroller: the row of seven sub-pages (room select, more games, time
// ranking, coin ranking, achievements, avatar, other apps) with its page marks. It switches the ad
// strip to suit the current sub-page and, shortly after the title screen is built, fetches the
// rankings and the ad switches from the online service.
#include "online/SocketManager.h"
#include "title/RankingPageFrame.h"
#include "title/TitleNodeCollectionBase.h"
#include <atomic>
#include <vector>

class CSettings;
class TitleNodeApps;
class TitleNodeCoinRanking;
class TitleNodeRanking;
class PageScroller;

class TitleNodePageCollection : public TitleNodeCollectionBase, public SocketManagerDelegate {
public:
    static constexpr int kMarkCount = 7;
    static constexpr float kRankingDelay = 2.0f;
    // Looks for the player's account before the ranking pages say the server cannot be reached.
    static constexpr int kAccountLooks = 3;

    static TitleNodePageCollection* create(PageScroller* scroller);
    ~TitleNodePageCollection() override;

    // The rankings have been stored: both ranking pages redraw.
    virtual void OnRecvScoreResRanking() override;

    bool IsShowPageMark() override;
    bool IsEnableShowAd() override;
    void SetPage(bool toLeft) override;
    void ScrollStart() override;
    void Init() override;
    void UpdatePageMark() override;
    void tick(float dt) override;

    // The avatar data changed: the avatar and ranking pages redraw.
    void UpdateAvatarInfo();

    const std::vector<eng::RefPtr<eng::Sprite>>& GetMarks() const { return marks; }
    float GetRankingTimer() const { return rankingTimer; }

protected:
    explicit TitleNodePageCollection(PageScroller* scroller) : parentLayer(scroller) {}

private:
    void tickWaitGetRanking(float dt);
    void tickRankingRequest();
    void SetRankingStatus(title::RankingStatus status);

    std::vector<eng::RefPtr<eng::Sprite>> marks;
    eng::RefPtr<eng::SpriteBatchNode> markBatch;
    PageScroller* parentLayer = nullptr; // owns this page
    TitleNodeApps* appsPage = nullptr;   // sub-pages, owned by the row
    TitleNodeRanking* rankingPage = nullptr;
    TitleNodeCoinRanking* coinRankingPage = nullptr;
    eng::RefPtr<SocketManager> socketManager;
    std::vector<eng::RefPtr<SocketManager>> extraManagers;
    CSettings* settings = nullptr;
    int markCount = kMarkCount;
    float rankingTimer = 0;
    int accountLooks = 0;
    bool rankingRequested = false;            // the ranking request is out on socketManager
    std::atomic<bool> rankingAnswered{false}; // set by the answer, possibly off the main thread
};
