#pragma once
// Room 14: the room seen thirty-two times too large. Pinch to shrink the picture to the room's real
// size; then the door can be touched open.
#include "app/Texture2DMutable.h"
#include "rooms/Room014Zoom.h"
#include "rooms/RoomProcBase.h"
#include <vector>

class RoomProc014 : public RoomProcBase {
public:
    explicit RoomProc014(eng::Node* parent);
    ~RoomProc014() override;

    // The two pictures, painted from the atlas (144 x 184 each).
    static void ComposeRoomPicture(const eng::Texture2D& atlas, Texture2DMutable& picture);
    static void ComposeFigurePicture(const eng::Texture2D& atlas, Texture2DMutable& picture);
    float GetZoomScale() const { return zoomView ? zoomView->getScale() : 0; }
    float GetFigureScale() const { return figureView ? figureView->getScale() : 0; }

protected:
    void Init() override;
    void TouchesBeganStatePlay(const eng::TouchSet& touches) override;
    void TouchesMovedStatePlay(const eng::TouchSet& touches) override;
    void TouchesEndedStatePlay(const eng::TouchSet& touches) override;

private:
    void ForgetFinger(const eng::Touch* touch);

    eng::RefPtr<Texture2DMutable> roomPicture;
    eng::RefPtr<Texture2DMutable> figurePicture;
    eng::RefPtr<eng::Sprite> zoomView;
    eng::RefPtr<eng::Sprite> figureView;
    eng::RefPtr<eng::Sprite> hintSprite;
    Room014Zoom zoom;
    // Fingers down now; a finger held still still counts in a pinch when only the other one moves.
    std::vector<eng::RefPtr<eng::Touch>> fingers;
};
