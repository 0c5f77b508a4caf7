#pragma once
// Stands in the page row until its own page lands: the page header and nothing else, so the row,
// its marks and its numbering are already complete.
#include "title/TitleNodeBase.h"

class TitleNodeFernwildGames : public TitleNodeBase {
public:
    static TitleNodeFernwildGames* create();

    bool Init() override;

protected:
    TitleNodeFernwildGames() = default;
    eng::RefPtr<eng::SpriteBatchNode> dotBatch;
};
