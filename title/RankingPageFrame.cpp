/*
 * Builds the standing parts of a ranking page and chooses the one message that takes the place of
 * its rows. RankingMessageKey makes the choice, and RankingMessage turns the key into text or
 * hides its label when there is none. Add has to run before Update, which does nothing until the
 * label exists.
 */
#include "title/RankingPageFrame.h"

#include "app/GameAppBase.h"
#include "engine/scene/LabelTTF.h"
#include "engine/scene/Sprite.h"
#include "title/TitleArt.h"
#include "title/TitleNodeBase.h"

namespace title {

namespace {
// Level with the dot batch at 10 and above the panel picture at 1.
constexpr int kMessageZ = 10;
const eng::Size kMessageBox(224, 72); // clear of the page arrows at both sides
} // namespace

eng::SpriteBatchNode* AddRankingPageFrame(TitleNodeBase& page, const eng::Rect& caption) {
    eng::SpriteBatchNode* batch = eng::SpriteBatchNode::create("system_dot.png", 20);
    page.AddUpdateNeedTexture(batch->getTexture());
    page.addChild(batch, 10);
    AddDotSprite(batch, caption, 160, 32);
    eng::Sprite* back = eng::Sprite::create("screen_ranking_back.png");
    page.AddUpdateNeedTexture(back->getTexture());
    back->setPosition(UI(160, 230));
    page.addChild(back, 1);
    return batch;
}

const char* RankingMessageKey(RankingStatus status, bool hasRows) {
    // Rows win over the status, so a list that is already held stays uncovered while the status is
    // Loading or Unreachable.
    if (hasRows) return nullptr;
    switch (status) {
    case RankingStatus::Unreachable:
        return "rankingUnreachable";
    case RankingStatus::Loading:
        return "avatarText8";
    case RankingStatus::Answered:
        return "rankingEmpty";
    }
    return nullptr;
}

void RankingMessage::Add(TitleNodeBase& page, const GameAppBase* app) {
    app_ = app;
    label_ = eng::LabelTTF::create("", "Arial", 16, kMessageBox, eng::TextAlignment::Center,
                                   eng::TextVAlignment::Center);
    label_->setColor({0, 0, 0});
    label_->setSmallerSizeToFit(8);
    label_->setPosition(UI(160, 230));
    label_->setVisible(false);
    page.addChild(label_.get(), kMessageZ);
}

void RankingMessage::Update(RankingStatus status, bool hasRows) {
    if (!label_) return;
    const char* key = RankingMessageKey(status, hasRows);
    label_->setVisible(key != nullptr);
    // Without a key the text is left as it was, since the label is hidden by then.
    if (key) label_->setString(app_ ? app_->GetString(key) : std::string(key));
}

} // namespace title
