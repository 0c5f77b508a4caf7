#pragma once
// Stands in the page row until its own page lands: the page header and nothing else, so the row,
// its marks and its numbering are already complete.
#include "title/TitleNodeBase.h"
class TitleScrollLayer;
class TitleNodeAvatar : public TitleNodeBase {
public:
    static TitleNodeAvatar* create(TitleScrollLayer* parentLayer);
    // The avatar data changed: redraw nickname and avatar.
    void UpdateAvatarInfo() {}
    bool Init() override;

protected:
    TitleNodeAvatar() = default;
    eng::RefPtr<eng::SpriteBatchNode> dotBatch;
    TitleScrollLayer* parentLayer = nullptr; // the scroller owns this page
};
