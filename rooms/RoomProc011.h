#pragma once
// Room 11: the crane game. Eight picture pieces on the wall make the crane's two buttons; dragged in
// the right order into the two frames, they become working buttons. The crane, released at its left end,
// picks the player up; released at its right end, it drops him at the door high on the right wall.
#include "rooms/Room011Frames.h"
#include "rooms/RoomProcBase.h"
#include <array>

class RoomProc011 : public RoomProcBase {
public:
    static constexpr int kPieceCount = Room011Frames::kPieceCount;

    explicit RoomProc011(eng::Node* parent);
    ~RoomProc011() override;

    int GetSubState() const { return subState; }

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;
    void tickStateInitClear(float dt) override;

private:
    enum SubState {
        kSubMakePanel = 1,
        kSubMoveCrane = 2,
        kSubInitDownCrane = 3,
        kSubDownCrane = 4,
        kSubCraneHold = 5,
        kSubInitUpCrane = 6,
        kSubUpCrane = 7,
        kSubInitDropPlayer = 8,
        kSubDropPlayer = 9,
        kSubInitWaitOpenDoor = 10,
        kSubWaitOpenDoor = 11,
    };
    enum MoveDirection { kMoveNone = 0, kMoveLeft = 1, kMoveRight = 2 };

    void tickStatePlay(float dt) override;
    void tickStatePlaySubMakePanel(float dt);
    void tickStatePlaySubMoveCrane(float dt);
    void tickStatePlaySubInitDownCrane(float dt);
    void tickStatePlaySubDownCrane(float dt);
    void tickStatePlaySubCraneHold(float dt);
    void tickStatePlaySubInitUpCrane(float dt);
    void tickStatePlaySubUpCrane(float dt);
    void tickStatePlaySubInitDropPlayer();
    void tickStatePlaySubDropPlayer();
    void tickStatePlaySubInitWaitOpenDoor();
    void tickStatePlaySubWaitOpenDoor();
    void TouchesBeganStatePlaySubMakePanel(const eng::Vec2& ui);
    void TouchesMovedStatePlaySubMakePanel(const eng::Vec2& ui);
    void TouchesEndedStatePlaySubMakePanel();
    void TouchesBeganStatePlaySubMoveCrane(const eng::Vec2& gl);
    void TouchesEndedStatePlaySubMoveCrane();
    // Snaps the dragged piece onto the first frame slot near it, unless another piece rests there.
    bool SnapToFrame(SpriteUnRetina* piece, const eng::Vec2& ui, bool left);
    void PanelMoveEnd(SpriteUnRetina* piece, const eng::Vec2& slotUI);
    // Which slot each piece rests on exactly (removed pieces rest nowhere).
    Room011Frames::Placement GetPlacement() const;
    void BuildButton(bool left);
    void StartCraneMove(const eng::Vec2& craneUI);
    void tickStateInitMoveToDoor() override;
    void tickStateMoveToDoor() override;

    std::array<eng::RefPtr<SpriteUnRetina>, kPieceCount> pieces;
    eng::RefPtr<SpriteUnRetina> leftButton;
    eng::RefPtr<SpriteUnRetina> rightButton;
    eng::RefPtr<SpriteUnRetina> crane;
    eng::RefPtr<SpriteUnRetina> draggedPiece;
    eng::Vec2 previousTouchPoint;
    eng::Vec2 craneStart;  // UI
    eng::Vec2 playerStart; // UI
    int subState = 0;
    int doorOpened = 0;
    int moveDirection = kMoveNone;
    float moveDistance = 0;
    float snapDelay = 0;
    float elapsed = 0;
    float dropSpeed = 0;
    bool holdingPlayer = false;
    bool musicStarted = false;
};
