#pragma once
// Sub-page 3: the online coin ranking the settings hold, drawn from the stored copy and redrawn when
// the page collection reports a fresh ranking.
#include "title/RankingPageFrame.h"
#include "title/TitleNodeBase.h"
#include <vector>

class CSettings;

class TitleNodeCoinRanking : public TitleNodeBase {
public:
    enum State { kStateIdle = 0, kStateRedraw = 1 };

    static TitleNodeCoinRanking* create();
    void Init() override;
    // A fresh ranking has been stored; the page redraws on its next tick.
    void OnRecvScoreResRanking() { state = kStateRedraw; }
    void UpdateRanking();

    // What the page collection knows of its ranking request: the message shown while there are no rows.
    void SetRankingStatus(title::RankingStatus status);
    const title::RankingMessage& GetMessage() const { return message; }

    int GetState() const { return state; }
    const std::vector<eng::RefPtr<eng::Node>>& GetItems() const { return items; }

protected:
    TitleNodeCoinRanking() = default;

private:
    void tick(float dt);

    eng::RefPtr<eng::SpriteBatchNode> dotBatch;
    std::vector<eng::RefPtr<eng::Node>> items;
    title::RankingMessage message;
    title::RankingStatus rankingStatus = title::RankingStatus::Unreachable;
    CSettings* settings = nullptr;
    int state = kStateIdle;
};
