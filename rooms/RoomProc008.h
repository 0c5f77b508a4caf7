#pragma once
// Room 8: snow falls all the time. Turn the four picture panels upright to make a button; holding it
// makes the snow fall five times faster until a drift fills the floor, and the player walks across it
// to the open doorway.
#include "rooms/Room008Snow.h"
#include "rooms/RoomProcBase.h"
#include <vector>

// One falling snowflake: waits, shows, sways down 240 points and hides.
class RoomProc008SnowInfo : public eng::Ref {
public:
    enum State { StateWaitShow = 0, StateMove = 1, StateFinished = 2 };

    static RoomProc008SnowInfo* create(eng::SpriteBatchNode* batch, int kind);
    ~RoomProc008SnowInfo() override;

    void tick(float dt);
    bool IsWaitDelete() const { return state == StateFinished; }
    int GetState() const { return state; }

private:
    RoomProc008SnowInfo() = default;
    void Init(eng::SpriteBatchNode* batch, int kind);
    void tickStateWaitShow(float dt);
    void tickStateMove(float dt);

    eng::SpriteBatchNode* batch = nullptr; // the room's, not owned
    eng::RefPtr<SpriteUnRetina> sprite;
    int kind = 0;
    int state = StateWaitShow;
    float wait = 0;
    float duration = 0;
    float elapsed = 0;
    eng::Vec2 start; // UI
    eng::Vec2 end;   // UI
};

class RoomProc008 : public RoomProcBase {
public:
    explicit RoomProc008(eng::Node* parent);
    ~RoomProc008() override;

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    enum SubState { SubSetPanel = 1, SubMakePanelButton = 2, SubWaitSnow = 3 };

    void TouchesBeganStatePlayStateSubSetPanel(const eng::Vec2& glPoint);
    void TouchesBeganStatePlayStateSubWaitSnow(const eng::Vec2& glPoint);
    void TouchesEndedStatePlayStateSubWaitSnow();
    void tickFrameEnd(float dt) override { tickSnowInfo(dt); }
    void tickStatePlay(float) override;
    void tickStatePlaySubMakePanelButton();
    void tickSnowInfo(float dt);
    void AddFlake();

    // The panels' pictures until they make the button; in the room's batch, not owned.
    std::vector<SpriteUnRetina*> panels;
    Room008Snow snow;
    std::vector<eng::RefPtr<RoomProc008SnowInfo>> flakes;
    eng::RefPtr<SpriteUnRetina> button;
    eng::RefPtr<SpriteUnRetina> drift;
    int subState = 0;
    bool holding = false;
};
