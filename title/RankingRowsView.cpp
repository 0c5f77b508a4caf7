/*
 * Makes the scene nodes for laid-out rows, with Keep both adding each node to the page and
 * recording it in the caller's list. Drawing never clears that list, so RemoveRankingItems has to
 * run on it before a redraw, or the old rows stay on the page.
 */
#include "title/RankingRowsView.h"

#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Sprite.h"
#include "title/AvatarText.h"
#include "title/TitleArt.h"
#include "title/TitleNodeBase.h"

namespace avatar {

namespace {

constexpr int kRowZ = 10;
const eng::Color3B kBlack{0, 0, 0};

// The reference in items keeps the node valid for the later removal, even if the page lets go of
// it first. A null node is skipped.
void Keep(TitleNodeBase& page, eng::Node* node, int z, std::vector<eng::RefPtr<eng::Node>>& items) {
    if (!node) return;
    page.addChild(node, z);
    items.emplace_back(node);
}

// The anchor decides what x means: the left edge at 0, the middle at 0.5, the right edge at 1.
void AddLabel(TitleNodeBase& page, const std::string& text, const eng::Size& box, eng::TextAlignment align,
              const eng::Vec2& anchor, float x, float y, std::vector<eng::RefPtr<eng::Node>>& items,
              bool cut = false) {
    eng::LabelTTF* label =
        cut ? MakeNameLabel(text, 13, box, align, kBlack) : MakeLabel(text, 13, box, align, kBlack);
    label->setAnchorPoint(anchor);
    label->setPosition(title::UI(x, y));
    Keep(page, label, kRowZ, items);
}

void AddAvatar(TitleNodeBase& page, int type, float x, float y, std::vector<eng::RefPtr<eng::Node>>& items) {
    eng::Rect avatarRect;
    GameAppBase::GetAvatarRect(type, avatarRect);
    for (const eng::Rect& rect : {art::avatar_000::avatar_frame, avatarRect}) {
        eng::Sprite* sprite = eng::Sprite::create("avatar_000.png", rect);
        page.AddUpdateNeedTexture(sprite->getTexture());
        sprite->setPosition(title::UI(x, y));
        Keep(page, sprite, kRowZ, items);
    }
}

} // namespace

void RemoveRankingItems(std::vector<eng::RefPtr<eng::Node>>& items) {
    for (auto& node : items) node->removeFromParent();
    items.clear();
}

void DrawRankingRows(TitleNodeBase& page, const std::vector<RankingRow>& rows,
                     std::vector<eng::RefPtr<eng::Node>>& items) {
    // An ordinary row makes five nodes: rank, frame, avatar, name and score. A tied row makes one
    // fewer, the player's own row one more.
    for (const RankingRow& row : rows) {
        if (!row.rankText.empty()) {
            AddLabel(page, row.rankText, {row.rankBoxWidth, 24}, eng::TextAlignment::Center, {0.5f, 0.5f},
                     row.rankX, row.y, items);
        }
        if (row.own) {
            eng::Sprite* line = eng::Sprite::create("screen_ranking_myline.png");
            page.AddUpdateNeedTexture(line->getTexture());
            line->setPosition(title::UI(160, row.y));
            Keep(page, line, 1, items);
        }
        AddAvatar(page, row.avatarType, row.avatarX, row.y, items);
        AddLabel(page, row.nickName, {row.nameWidth, 18}, eng::TextAlignment::Left, {0, 0.5f}, row.nameX,
                 row.y, items, true);
        // The score box spans 140 to 268 and so overlaps the name column, which ends at 268 - 64 =
        // 204. Right alignment keeps the texts apart as long as the score fits in kScoreRoom.
        AddLabel(page, row.scoreText, {128, 18}, eng::TextAlignment::Right, {1, 0.5f}, kScoreRight, row.y,
                 items);
    }
}

} // namespace avatar
