#pragma once
// The room after the 25th: no puzzle. The player leaves through the door; then the run's total time is
// stored and sent, and the ending screen shows the messages (first complete clear) or the best times.
#include "engine/scene/LabelBMFont.h"
#include "rooms/RoomProcBase.h"
#include <vector>

class RoomProcEND : public RoomProcBase {
public:
    explicit RoomProcEND(eng::Node* parent);
    ~RoomProcEND() override;

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet&) override {}
    void TouchesBeganStateClear(const eng::TouchSet& touches) override;
    void TouchesEndedStateClear(const eng::TouchSet& touches) override;
    void tickStateInitClear(float dt) override;

private:
    void tickStateInitMoveToDoor() override;
    void tickStateMoveToDoor() override;
    int TotalTime() const;
    SpriteUnRetina* AddEndSprite(const eng::Rect& rect, const eng::Vec2& ui, int z);
    eng::LabelBMFont* AddLabel(const std::string& text, const eng::Vec2& ui);

    eng::RefPtr<eng::SpriteBatchNode> batchEnd;
    eng::RefPtr<SpriteUnRetina> backButton;
    std::vector<eng::RefPtr<eng::LabelBMFont>> labels;
    int buttonPressed = 0;
};
