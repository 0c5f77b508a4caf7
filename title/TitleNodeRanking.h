#pragma once
// Stands in the page row until its own page lands: the page header and nothing else, so the row,
// its marks and its numbering are already complete.
#include "title/TitleNodeBase.h"

class TitleNodeRanking : public TitleNodeBase {
public:
    static TitleNodeRanking* create();
    // A fresh ranking has been stored; the page redraws on its next tick.
    void OnRecvScoreResRanking() {}
    bool Init() override;

protected:
    TitleNodeRanking() = default;
    eng::RefPtr<eng::SpriteBatchNode> dotBatch;
};
