#pragma once
// Room 22: the player stands on a glass tray above the door. Coins from the chute and from the slot
// machine weigh the tray down; with 35 coins resting in it the player is level with the door. Coins
// won at the slot machine also count towards a lasting total, kept in the settings and ranked online.
#include "protocol/ScoreRanges.h"
#include "rooms/Room022Coins.h"
#include "rooms/RoomProcBase.h"
#include <array>
#include <memory>
#include <string>
#include <vector>

class b2World;
class b2Body;
class CSettings;
namespace eng {
class LabelBMFont;
}

// One live coin: its body (owned by the room's world) and where it was last seen moving.
class CoinInfo : public eng::Ref {
public:
    static CoinInfo* create(b2Body* body);
    b2Body* body = nullptr;
    eng::Vec2 notedPosition; // engine points, y up
};

// One reel of the slot machine: two strip pictures that scroll down together and wrap every 224 points.
class RoomProc022SlotInfo : public eng::Ref {
public:
    static constexpr int kCellCount = 7;
    static constexpr float kCellHeight = 32;
    static constexpr float kStripLength = 224;

    static RoomProc022SlotInfo* create(eng::SpriteBatchNode* batch, int index);
    // The symbol of a reel whose strip 0 stands `offset` points below its start.
    static int SymbolAt(int reel, float offset);

    // Still until started; spins until stopped; then runs on to the next whole cell and rests.
    enum State {
        kStateIdle = 0,
        kStateInitMove = 1,
        kStateMove = 2,
        kStateInitStop = 3,
        kStateStop = 4,
        kStateStopEnd = 5,
    };

    void Start() { state = kStateInitMove; }
    bool Stop();
    bool IsStateStopEnd() const { return state == kStateStopEnd; }
    bool IsSpinning() const { return state == kStateMove; }
    int GetSlotType() const;
    void tick(float dt);
    float GetOffset() const;

private:
    bool Init(eng::SpriteBatchNode* batch, int index);
    void tickStateInitMove();
    void tickStateMove(float dt);
    void tickStateInitStop();
    void tickStateStop(float dt);
    void tickSlot(float dt);

    eng::RefPtr<eng::SpriteBatchNode> batch;
    std::array<eng::RefPtr<SpriteUnRetina>, 2> strips;
    std::array<eng::Vec2, 2> startPositions; // UI points
    int index = 0;
    int state = kStateIdle;
    float accelerationTime = 0;
    std::array<float, 2> remaining{};
};

class RoomProc022 : public RoomProcBase {
public:
    static constexpr int kCoinsToSink = Room022Coins::kCoinsToSink;
    // The most the score path accepts as a coin total.
    static constexpr int kCoinTotalMax = score::kMostCoins;

    explicit RoomProc022(eng::Node* parent);
    ~RoomProc022() override;

    // The label's text: the total as eight digits, capped.
    static std::string CoinTotalText(int total);

    void AddCoin();
    int GetCoinsCounted() const { return tray.Counted(); }
    int GetCoinTotal() const { return coinTotal; }
    int GetLiveCoinCount() const { return int(coins.size()); }
    int GetBodyCount() const;
    int GetChuteTaps() const { return tray.ChuteTaps(); }
    int GetSubState() const { return subState; }
    eng::Vec2 GetFrameUI() const { return GLToUI(frame->getPosition()); }
    const RoomProc022SlotInfo* GetReel(int r) const { return reels[r].get(); }
    std::string GetCoinTotalLabelText() const;

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;
    void tickStateInitClear(float dt) override;

private:
    enum SubState { kSubInitSlot = 1, kSubSlot = 2, kSubWaitStopSlot = 3 };

    void InitWorld();
    void tickWorld(float dt);
    void UpdateFramePosY();
    void UpdateCoinTotal();
    void TouchesBeganStatePlaySubSlot(eng::Touch* touch);
    void tickFrameEnd(float dt) override { tickWorld(dt); }
    void tickStatePlay(float dt) override;
    void tickStatePlaySubInitSlot(float dt);
    void tickStatePlaySubSlot(float dt);
    void tickStatePlaySubWaitStopSlot(float dt);

    CSettings* settings = nullptr;
    eng::RefPtr<SpriteUnRetina> stopButton;
    eng::RefPtr<SpriteUnRetina> frame;
    std::vector<eng::RefPtr<RoomProc022SlotInfo>> reels;
    std::vector<eng::RefPtr<CoinInfo>> coins;
    std::vector<eng::RefPtr<SpriteUnRetina>> coinSprites; // parallel to coins
    std::unique_ptr<b2World> world;
    std::array<b2Body*, 3> trayBodies{};
    eng::RefPtr<eng::LabelBMFont> coinTotalLabel;
    int subState = 0;
    int doorOpened = 0;
    int reelsStopped = 0;
    Room022Coins tray;
    int coinTotal = 0;
};
