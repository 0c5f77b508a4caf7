#pragma once
// What the time and coin ranking pages share: the caption cut from the dot atlas, the panel the rows
// are drawn on, and the message that stands on the panel while there are no rows to show.
#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/scene/LabelTTF.h"

namespace eng {
class SpriteBatchNode;
}
class GameAppBase;
class TitleNodeBase;

namespace title {

// Adds the dot batch (z 10) with the caption at the top, and the panel picture (z 1), to the page;
// both textures registered with the page. The batch, or null when its atlas is missing.
eng::SpriteBatchNode* AddRankingPageFrame(TitleNodeBase& page, const eng::Rect& caption);

// Where the rankings stand, as the page collection sees its request.
enum class RankingStatus {
    Unreachable, // offline, or the ranking server did not answer
    Loading,     // a ranking request is on its way (or waits for the player's account)
    Answered,    // the server sent the rankings
};

// The text key of the message a page with no rows shows; null when it has rows to show.
const char* RankingMessageKey(RankingStatus status, bool hasRows);

// The message label on a ranking page's panel.
class RankingMessage {
public:
    // app gives the texts (the key itself is shown without one).
    void Add(TitleNodeBase& page, const GameAppBase* app);
    void Update(RankingStatus status, bool hasRows);
    // The label, null before Add (tests).
    eng::LabelTTF* Label() const { return label_.get(); }

private:
    const GameAppBase* app_ = nullptr;
    eng::RefPtr<eng::LabelTTF> label_;
};

} // namespace title
