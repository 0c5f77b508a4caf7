#pragma once
// Draws laid-out ranking rows onto a ranking page: rank, avatar in its frame, nickname, score, and the
// highlight behind the player's own row. Every node made is appended to items, so the next redraw
// can take them away.
#include "engine/core/Ref.h"
#include "title/RankingLayout.h"
#include <vector>

namespace eng {
class Node;
}
class TitleNodeBase;

namespace avatar {

void RemoveRankingItems(std::vector<eng::RefPtr<eng::Node>>& items);
void DrawRankingRows(TitleNodeBase& page, const std::vector<RankingRow>& rows,
                     std::vector<eng::RefPtr<eng::Node>>& items);

} // namespace avatar
