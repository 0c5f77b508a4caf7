#pragma once
// What the time and coin ranking pages share: the caption cut from the dot atlas and the panel the
// rows are drawn on.
#include "engine/core/Geometry.h"

namespace eng {
class SpriteBatchNode;
}
class TitleNodeBase;

namespace title {

// Adds the dot batch (z 10) with the caption at the top, and the panel picture (z 1), to the page;
// both textures registered with the page. The batch, or null when its atlas is missing.
eng::SpriteBatchNode* AddRankingPageFrame(TitleNodeBase& page, const eng::Rect& caption);

} // namespace title
