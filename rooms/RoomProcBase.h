#pragma once
// What every room shares: its sprite batch on "game_dot.png", the door, the player, timed procedures,
// single-touch tracking, hit tests with a room margin, the locked-door rattle, the room states and the
// life cycle (play, the door, the walk-out, the clear sequence). A room overrides only the steps its
// puzzle changes. The in-game layer sees a room only through the public operations below.
#include "app/GameAppBase.h"
#include "app/SpriteUnRetina.h"
#include "app/TextureUpdateWrapper.h"
#include "engine/core/Ref.h"
#include "engine/input/Touch.h"
#include "engine/scene/Sprite.h"
#include "rooms/CharInfoPlayer.h"
#include "rooms/ProcBase.h"
#include "rooms/RoomCorner.h"
#include "rooms/RoomState.h"
#include <vector>

class RoomProcBase : public eng::Ref, public TextureUpdateWrapper {
public:
    using enum room_state::State;

    // The door's pictures, and its touch area: the sprite extended 20 points downwards, so the floor
    // in front of the door counts too.
    static constexpr eng::Rect kDoorTolerance{0, -20, 0, 20};
    // The room picture's top-left corner on the screen (UI points); room coordinates count from it.
    static constexpr eng::Vec2 kRoomCorner = room::kCorner;
    // The pause between the player's fade-out and the clear banner.
    static constexpr float kClearDelay = 0.45f;

    // walkOutDirection: the way the player faces on the common walk-out to the door (QueueWalkOut).
    explicit RoomProcBase(eng::Node* parent, int walkOutDirection = CharInfoPlayer::kLeft);
    ~RoomProcBase() override;

    virtual bool IsEnablePushTitleButton() { return true; }
    virtual bool IsEnableTimeAtackCount() { return state >= StatePlay && state <= StateMoveToDoor; }
    virtual void EnterForeground() {}
    // One frame, in this order: the rattle's cooldown and the timed procedures, tickFrameStart, the
    // current state's step, the player, tickFrameEnd.
    void tick(float dt);
    virtual void TouchesBegan(const eng::TouchSet& touches);
    virtual void TouchesMoved(const eng::TouchSet& touches);
    virtual void TouchesEnded(const eng::TouchSet& touches);
    virtual void didAccelerate(const eng::Acceleration&) {}
    // Whether the room reads the tilt, shakes or the phone turned over (the on-screen pad shows).
    virtual bool ReadsMotion() const { return false; }

    // The rooms' coordinates. UI points: the 320 x 480 screen, origin top-left, y down, as rooms are
    // written. GL points: the engine's, origin bottom-left, y up (sprite positions, touch locations).
    // Room points: UI points counted from the room picture's corner (kRoomCorner).
    static eng::Vec2 UIToGL(float x, float y);
    static eng::Vec2 UIToGL(const eng::Vec2& ui) { return UIToGL(ui.x, ui.y); }
    static eng::Vec2 GLToUI(const eng::Vec2& gl);
    static eng::Vec2 RoomToUI(const eng::Vec2& room) { return room + kRoomCorner; }
    static eng::Vec2 UIToRoom(const eng::Vec2& ui) { return ui - kRoomCorner; }

    bool IsStateWaitDelete() const { return state == StateWaitDelete; }
    int GetState() const { return state; }
    CharInfoPlayer* GetPlayer() const { return player.get(); }
    SpriteUnRetina* GetDoor() const { return door.get(); }

protected:
    virtual void Init();
    virtual void TouchesBeganStatePlay(const eng::TouchSet&) {}
    virtual void TouchesBeganStateClear(const eng::TouchSet&) {}
    virtual void TouchesMovedStatePlay(const eng::TouchSet&) {}
    virtual void TouchesEndedStatePlay(const eng::TouchSet&) {}
    virtual void TouchesEndedStateClear(const eng::TouchSet&) {}
    virtual void InitClearEnd() { state = StateWaitDelete; }

    // The steps of tick. Every frame, before the state's step and after the player's:
    virtual void tickFrameStart(float) {}
    virtual void tickFrameEnd(float) {}
    // The puzzle, frame by frame, while the room is played.
    virtual void tickStatePlay(float) {}
    // The door has opened: queue the walk-out (by default QueueWalkOut in the room's direction).
    virtual void tickStateInitMoveToDoor();
    // Walking out: once the player's queue has ended, the clear delay (kClearDelay) starts.
    virtual void tickStateMoveToDoor();
    virtual void tickStateInitClear(float dt);

    // The tracked touch of the set; with take, the first touch when none is tracked yet.
    eng::Touch* GetTouch(const eng::TouchSet& touches, bool take);
    bool IsHit(eng::Node* sprite, const eng::Vec2& glPoint, const eng::Rect& tolerance = {});
    void PlayDoorSound();
    void PlaySound(eng::Node* node, void* data);
    void AddProcBGMVolumeFadeTo(float delay, float duration, float targetVolume);
    void tickProc(float dt);

    // Helpers shared by the rooms: a pixel sprite cut from the room atlas, centred at a UI point.
    SpriteUnRetina* AddSprite(const eng::Rect& atlasRect, const eng::Vec2& uiPos, int z = 0);
    // The door opens: its sound and its open picture. OpenDoor also starts the walk-out.
    void ShowDoorOpen();
    void OpenDoor();
    // The common walk-out: wait front, move facing `d` to below the door, then LeaveThroughDoor.
    void QueueWalkOut(int d);
    void QueueWalkOutTo(int d, const eng::Vec2& glTarget);
    // The end of every walk-out, after the room's own moves: face the door for 0.25 s, fade out in
    // 0.5 s; starts the player's queue and goes to StateMoveToDoor.
    void LeaveThroughDoor();

    eng::Node* parent;
    GameAppBase* app;
    int walkOutDirection;
    eng::RefPtr<eng::SpriteBatchNode> batch;
    eng::RefPtr<SpriteUnRetina> clearBanner;
    eng::RefPtr<eng::Sprite> overlay;
    eng::RefPtr<SpriteUnRetina> door;
    std::vector<eng::RefPtr<ProcBase>> procs;
    eng::RefPtr<eng::Touch> trackedTouch;
    eng::RefPtr<CharInfoPlayer> player;
    eng::Rect hitMargin;
    int state = 0;
    float clearDelay = 0;
    float doorSoundCooldown = 0;
};
