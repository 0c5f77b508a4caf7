#pragma once
// Room 25: no door and no player, only a screen showing static, an empty stand and a game piece on the
// floor. The piece on the stand switches the screen on: it shows a tiny room with the player and a
// door. Spreading two fingers zooms into the screen until its room is the real one, and its door opens.
#include "app/Texture2DMutable.h"
#include "rooms/Room025Zoom.h"
#include "rooms/RoomProcBase.h"
#include <vector>

class RoomProc025 : public RoomProcBase {
public:
    explicit RoomProc025(eng::Node* parent);
    ~RoomProc025() override;

    // The room with the piece on its stand (144 x 184), and the room the screen shows with the player
    // and the closed door in it (245 x 184), both cut from the atlas.
    static void ComposeRoomPicture(const eng::Texture2D& atlas, Texture2DMutable& picture);
    static void ComposeScreenPicture(const eng::Texture2D& atlas, Texture2DMutable& picture);

    int GetSubState() const { return subState; }
    eng::Vec2 GetPieceUI() const { return GLToUI(gamePiece->getPosition()); }
    float GetScreenScale() const { return screenPictureSprite ? screenPictureSprite->getScale() : 0; }
    float GetRoomPictureScale() const { return roomPictureSprite ? roomPictureSprite->getScale() : 0; }
    const Texture2DMutable* GetRoomPicture() const { return roomPicture.get(); }
    const Texture2DMutable* GetScreenPicture() const { return screenPicture.get(); }

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;
    void tickStateInitClear(float dt) override;

private:
    enum SubState { kSubIdle = 0, kSubInitGameScreen = 1, kSubGameScreen = 2 };

    void TouchesBeganStatePlaySubIdle(const eng::TouchSet& touches);
    void TouchesMovedStatePlaySubIdle(const eng::TouchSet& touches);
    void TouchesEndedStatePlaySubIdle(const eng::TouchSet& touches);
    void TouchesBeganStatePlaySubGameScreen(const eng::TouchSet& touches);
    void TouchesMovedStatePlaySubGameScreen(const eng::TouchSet& touches);
    void TouchesEndedStatePlaySubGameScreen(const eng::TouchSet& touches);
    void tickStatePlay(float dt) override;
    void tickStatePlaySubInitGameScreen();
    void tickStatePlaySubGameScreen(float dt);
    void tickStateInitMoveToDoor() override;
    bool HitsPiece(const eng::Vec2& glPoint);
    void RemovePictureSprites();

    eng::RefPtr<Texture2DMutable> roomPicture;
    eng::RefPtr<Texture2DMutable> screenPicture;
    eng::RefPtr<SpriteUnRetina> screen;
    eng::RefPtr<SpriteUnRetina> stand;
    eng::RefPtr<SpriteUnRetina> gamePiece;
    eng::RefPtr<SpriteUnRetina> roomPictureSprite;
    eng::RefPtr<SpriteUnRetina> screenPictureSprite;
    SpriteUnRetina* dragged = nullptr;
    eng::Vec2 previousTouchPoint;
    Room025Zoom zoom;
    int subState = kSubIdle;
    // Every finger that is down, so a finger resting still still makes a pair with a moving one.
    std::vector<eng::RefPtr<eng::Touch>> fingersDown;
};
