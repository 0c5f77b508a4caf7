#pragma once
// Room 12: the soda bottle. Shake the phone until the bottle is at full pressure, touch the cap to shoot
// it (and the player standing on it) off, and with the door touched open he drops into the doorway.
#include "rooms/Room012ShakeMeter.h"
#include "rooms/RoomProcBase.h"
#include <vector>

// One bubble rising in the bottle.
class RoomProc012CarbonationInfo : public eng::Ref {
public:
    enum State { kStateWaitShow = 0, kStateMove = 1, kStateFinished = 2 };

    static RoomProc012CarbonationInfo* create(eng::SpriteBatchNode* batch);
    ~RoomProc012CarbonationInfo() override;

    void tick(float dt);
    bool IsWaitDelete() const { return state == kStateFinished; }

private:
    explicit RoomProc012CarbonationInfo(eng::SpriteBatchNode* batch) : batch(batch) {}
    void Init();
    void tickStateWaitShow(float dt);
    void tickStateMove(float dt);

    eng::SpriteBatchNode* batch; // the room's, not owned
    eng::RefPtr<SpriteUnRetina> sprite;
    int state = kStateWaitShow;
    float wait = 0;
    float duration = 0;
    float elapsed = 0;
    eng::Vec2 start; // UI
    eng::Vec2 end;   // UI
};

class RoomProc012 : public RoomProcBase {
public:
    explicit RoomProc012(eng::Node* parent);
    ~RoomProc012() override;
    void didAccelerate(const eng::Acceleration& sample) override;
    bool ReadsMotion() const override { return true; }

    size_t BubbleCount() const { return bubbles.size(); }
    int LiveDrops() const { return liveDrops; }

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;

private:
    enum SubState { kSubIdle = 0, kSubShakeMax = 1, kSubInitShotCap = 2, kSubShotCap = 3 };

    void tickStatePlay(float dt) override;
    void tickStatePlaySubIdle(float dt);
    void tickStatePlaySubShakeMax(float dt);
    void tickStatePlaySubInitShotCap();
    void tickStatePlaySubShotCap(float dt);
    void TouchesBeganStatePlaySubShakeMax(const eng::Vec2& glPoint);
    void tickCarbonationInfo(float dt, bool addBubbles);
    void AddShower();
    void ShowerMoveEnd();
    void tickStateInitMoveToDoor() override;

    std::vector<eng::RefPtr<RoomProc012CarbonationInfo>> bubbles;
    eng::RefPtr<SpriteUnRetina> cap, liquid;
    int subState = kSubIdle;
    int doorOpened = 0;
    int liveDrops = 0;
    Room012ShakeMeter shake;
    float jitter = 0;
    float sprayTime = 0;
};
