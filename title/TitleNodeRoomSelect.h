#pragma once
// Sub-page 0 of the page collection: the 25 rooms as a 5 x 5 grid of numbered doors. Room 1 is
// always open; each further room opens once every room before it has been cleared.
#include "app/SpriteUnRetina.h"
#include "save/RoomCount.h"
#include "title/TitleNodeBase.h"
#include <vector>

class CSettings;

class TitleNodeRoomSelect : public TitleNodeBase {
public:
    static constexpr int kRoomCount = kPuzzleRoomCount;

    static TitleNodeRoomSelect* create();

    bool ToucheBegan(const eng::TouchSet& touches) override;
    bool ToucheMoved(const eng::TouchSet& touches) override;
    bool ToucheEnded(const eng::TouchSet& touches) override;
    void Init() override;

    int GetClearedCount() const { return clearedCount; }
    // Whether the room index may be started.
    bool IsPlayable(int roomIndex) const { return roomIndex <= clearedCount; }
    // The button's UI centre.
    static eng::Vec2 ButtonPosition(int roomIndex);

protected:
    TitleNodeRoomSelect() = default;

private:
    CSettings* settings = nullptr;
    eng::RefPtr<eng::SpriteBatchNode> dotBatch;
    std::vector<eng::RefPtr<SpriteUnRetina>> buttons;
    eng::Vec2 touchStart;
    static constexpr int kNoRoom = -1;
    int pressedRoom = kNoRoom; // the room index whose door a touch began on
    int clearedCount = 0;
};
