/*
 * Shows one stage at a time over the real room and judges each swipe against the figure on it. A
 * lifted finger gives a sector, which is judged and also chooses the scroll direction; the next
 * stage is built just off screen and both slide by one screen. When the timer runs out the old
 * stage is removed. Once the door is reached, the last stage goes as well and touches act on the
 * real door.
 */
#include "rooms/RoomProc024.h"

#include "assetgen/ArtRects.h"
#include "engine/action/Action.h"
#include "engine/core/Random.h"
#include <cmath>

namespace {
// Figure pictures by index; the right-pointing one is the left one mirrored.
// The figure for each way it points: standing (left, and mirrored right), front, back.
constexpr eng::Rect kFigure[4] = {
    CharInfoPlayer::Figure(art::game_dot::player_stand), CharInfoPlayer::Figure(art::game_dot::player_stand),
    CharInfoPlayer::Figure(art::game_dot::player_front), CharInfoPlayer::Figure(art::game_dot::player_back)};
// Sign over the figure's head, so its way reads at a glance.
const eng::Vec2 kScreenCentre(160, 232);
// Where a stage made for a swipe starts (UI), and how far every stage moves: one screen.
const eng::Vec2 kStageOffset[4] = {{-288, 0}, {288, 0}, {0, 368}, {0, -368}};
// Each entry cancels the offset of the same index, so a new stage ends centred: for direction 0 it
// starts at x 160 - 288 = -128 and moves 288 to 160.
const eng::Vec2 kScrollBy[4] = {{288, 0}, {-288, 0}, {0, -368}, {0, 368}};
constexpr float kScrollSeconds = 1.0f;

} // namespace

RoomProc024::RoomProc024(eng::Node* parent) : RoomProcBase(parent, CharInfoPlayer::kRight) {
    Init();
}

void RoomProc024::Init() {
    RoomProcBase::Init();
    AddSprite(art::game_dot::room24_background, kScreenCentre);
    for (int i = 0; i < 5; ++i) AddSprite(art::game_dot::room24_lamp_lit, {96.0f + 32 * i, 128});
    door->setPosition(UIToGL(192, 238));
    player->SetPosition(UIToGL(127, 240));
    const int firstFigure = eng::RandomBelow(2);
    // The judge and the first stage must be given the same figure, or the first swipe would be
    // measured against one the player does not see.
    swipes.Start(firstFigure);
    stages.push_back(MakeNewStageInfo(false, false, 0, firstFigure, -1));
    state = StatePlay;
}

eng::RefPtr<StageInfo> RoomProc024::MakeNewStageInfo(bool right, bool doorStage, int lamps, int figure,
                                                     int direction) {
    eng::RefPtr<StageInfo> stage = eng::adopt(new StageInfo);
    stage->right = right;
    stage->figure = figure;
    // A direction outside 0 to 3, such as the -1 used for the first stage, places the stage at the
    // centre.
    const eng::Vec2 c =
        direction >= 0 && direction < 4 ? kScreenCentre + kStageOffset[direction] : kScreenCentre;
    // Stages sit above the player, so one covers the whole real room.
    auto add = [&](const eng::Rect& rect, const eng::Vec2& at) {
        SpriteUnRetina* s = AddSprite(rect, at, 500);
        stage->sprites.emplace_back(s);
        return s;
    };
    add(art::game_dot::room24_background, c);
    // On the door stage these offsets match the real room: the figure lands on (127, 240) and the
    // door on (192, 238), where Init puts the player and the door. Removing the stage after the
    // scroll therefore shifts nothing.
    const eng::Vec2 figureAt = c + (doorStage ? eng::Vec2(-33, 8) : eng::Vec2(0, 8));
    add(kFigure[figure], figureAt)->setFlipX(figure == Room024Swipes::FigureRight);
    if (doorStage) {
        add(art::game_dot::door_closed, c + eng::Vec2(32, 6));
    } else {
        const eng::Rect& arrow = figure == Room024Swipes::FigureDown ? art::game_dot::room24_arrow_down
                                                                     : art::game_dot::room24_arrow_side;
        add(arrow, figureAt + eng::Vec2(0, -26))->setFlipX(figure == Room024Swipes::FigureRight);
    }
    // Lamps light from the left: a streak of 3 lights lamps 0 to 2.
    for (int i = 0; i < 5; ++i)
        add(i < lamps ? art::game_dot::room24_lamp_lit : art::game_dot::room24_lamp_out,
            c + eng::Vec2(-64.0f + 32 * i, -104));
    return stage;
}

void RoomProc024::TouchesBeganStatePlay(const eng::TouchSet& touches) {
    if (subState == SubIdle) TouchesBeganStatePlaySubIdle(touches);
}

void RoomProc024::TouchesEndedStatePlay(const eng::TouchSet& touches) {
    if (subState == SubIdle) TouchesEndedStatePlaySubIdle(touches);
}

void RoomProc024::TouchesBeganStatePlaySubIdle(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, true);
    if (!touch) return;
    // Until the door is reached a touch only marks where a swipe begins; afterwards it is tested
    // against the door.
    if (!swipes.IsDoorReached()) {
        swipeStart = touch->getLocationInView();
    } else if (IsHit(door, touch->getLocation(), kDoorTolerance)) {
        OpenDoor();
    }
}

void RoomProc024::TouchesEndedStatePlaySubIdle(const eng::TouchSet& touches) {
    eng::Touch* touch = GetTouch(touches, false);
    if (!touch || swipes.IsDoorReached() || stages.empty()) return;
    const int sector = Room024Swipes::SwipeSector(touch->getLocationInView() - swipeStart);
    if (sector < 0) return;
    const int direction = Room024Swipes::ScrollDirectionOfSector(sector);
    if (!swipes.IsSwipeTaken(direction)) return;
    scrollDirection = direction;
    // Judge has to run first, as the streak and door state read below are those after this swipe.
    // The front stage is the one on screen, because the scroll's end removes the older one.
    const bool right = swipes.Judge(stages.front()->figure, sector);
    // A random figure is drawn only when the next one is not already fixed.
    const int coin = swipes.IsFigureForced(right) ? 0 : eng::RandomBelow(2);
    const int h = swipes.NextFigure(right, coin);
    stages.push_back(MakeNewStageInfo(right, swipes.IsDoorReached(), swipes.Streak(), h, scrollDirection));
    subState = SubInitScroll;
    trackedTouch = nullptr;
}

void RoomProc024::tickStatePlay(float dt) {
    if (subState == SubInitScroll)
        tickStatePlaySubInitScroll();
    else if (subState == SubScroll)
        tickStatePlaySubScroll(dt);
}

void RoomProc024::tickStatePlaySubInitScroll() {
    const eng::Vec2 ui = kScrollBy[scrollDirection];
    const eng::Vec2 by(ui.x, -ui.y); // the engine's y points up
    for (const auto& stage : stages)
        for (const auto& s : stage->sprites)
            s->runAction(eng::EaseOut::create(eng::MoveBy::create(kScrollSeconds, by), 2));
    // The timer lasts as long as the move actions, so the old stage is removed when the slide is
    // over.
    clearDelay = kScrollSeconds;
    subState = SubScroll;
}

void RoomProc024::tickStatePlaySubScroll(float dt) {
    clearDelay -= dt;
    if (clearDelay > 0) return;
    clearDelay = 0;
    subState = SubIdle;
    // After the door picture has slid in, every stage goes and the real room stays.
    const size_t keep = swipes.IsDoorReached() ? 0 : 1;
    while (stages.size() > keep) {
        RemoveStage(stages.front());
        stages.erase(stages.begin());
    }
}

void RoomProc024::RemoveStage(StageInfo* stage) {
    // Clearing the list alone would leave the sprites on screen, since their parent still holds
    // them.
    for (const auto& s : stage->sprites) s->removeFromParentAndCleanup(true);
    stage->sprites.clear();
}
