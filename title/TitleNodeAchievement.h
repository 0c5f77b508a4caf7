#pragma once
// Sub-page 4 of the page collection: the first complete clear time and the best total clear time,
// each on a panel with a caption and a badge; the best-time badge has three grades.
#include "engine/scene/LabelTTF.h"
#include "title/TitleNodeBase.h"

class TitleNodeAchievement : public TitleNodeBase {
public:
    static TitleNodeAchievement* create();

    // Fills the values and the badges from the settings.
    void UpdateAchievement();

    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheMoved(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;
    void Init() override;

    eng::LabelTTF* GetValueLabel(int i) const { return valueLabels[i & 1].get(); }
    eng::Sprite* GetBadge(int i) const { return badges[i & 1].get(); }

protected:
    TitleNodeAchievement() = default;

private:
    eng::RefPtr<eng::SpriteBatchNode> dotBatch;
    eng::RefPtr<eng::LabelTTF> valueLabels[2];
    eng::RefPtr<eng::Sprite> badges[2];
    eng::RefPtr<eng::Sprite> leaderboardButton;
    eng::Vec2 touchStart;
    bool pressed = false;
};
