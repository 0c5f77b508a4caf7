#pragma once
// Stands in the page row until its own page lands: the empty icon frame and nothing else, so the row,
// its marks and its numbering are already complete.
#include "title/TitleNodeBase.h"

class TitleNodeApps : public TitleNodeBase {
public:
    static TitleNodeApps* create();
    // Ticked by the page collection.
    void tick(float dt) { (void)dt; }
    bool Init() override;

protected:
    TitleNodeApps() = default;
};
