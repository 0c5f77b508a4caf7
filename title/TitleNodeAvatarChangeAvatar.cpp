/*
 * Lets the player pick an avatar from several pages of a five-column grid. The selected avatar and
 * the shown page are separate: a touch on the grid changes the first, the arrow buttons change the
 * second, and UpdatePage redraws grid, preview and cursor from both. Buttons are noted on touch
 * down and acted on at touch end. Confirming hands the selection to the delegate, which closes the
 * screen.
 */
#include "title/TitleNodeAvatarChangeAvatar.h"

#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/scene/LabelTTF.h"
#include "save/CSettings.h"
#include "title/AvatarText.h"
#include <algorithm>
#include <cmath>

TitleNodeAvatarChangeAvatar* TitleNodeAvatarChangeAvatar::create(TitleNodeAvatarDelegate* delegate) {
    auto* screen = new TitleNodeAvatarChangeAvatar();
    screen->delegate = delegate;
    screen->Init();
    return eng::autoreleased(screen);
}

void TitleNodeAvatarChangeAvatar::Init() {
    TitleNodeAvatarBase::Init();
    // At adds the origin again, so it is subtracted here to land on the true centre of the window.
    const float cx = winSize.width / 2 - origin.x;
    AddPicture("avatar_005.png", cx, 160);
    confirmPressed = AddPicture("avatar_006.png", 216, 292);
    confirmPressed->setVisible(false);
    cursor = AddAvatarSprite(art::avatar_000::avatar_cursor, 0, 0, 2);
    // Over the page of avatars.
    if (cursor && avatarBatch) avatarBatch->reorderChild(cursor.get(), 1);
    if (cursor) cursor->setVisible(false);
    pageSprite = AddAvatarSprite(art::avatar_000::avatar_page0, 216, 142, 2);
    // The panel's left side: what to do, and the avatar chosen so far.
    eng::LabelTTF* heading =
        avatar::MakeLabel(Text("avatarChooseAvatar"), 16, {96, 60}, eng::TextAlignment::Center, {64, 64, 96});
    heading->setPosition(At(60, 60));
    addChild(heading, 3);
    // This label is not made by one of the base class's picture helpers, so it has to join the
    // fade list by hand.
    AddFadeSprite(heading);
    eng::Rect first;
    // Avatar 0 only gives the sprite a rectangle to start with; UpdatePage below replaces it with
    // the selected one.
    GameAppBase::GetAvatarRect(0, first);
    preview = AddAvatarSprite(first, 60, 150, 4);
    const int stored = settings ? settings->avatarInfo.type : 0;
    // A stored type outside the grid is pulled to the nearest valid avatar, so the page worked out
    // from it exists and the screen opens where the selection is.
    selected = std::clamp(stored, 0, kPerPage * kPageCount - 1);
    page = selected / kPerPage;
    UpdatePage();
    Fadein(0);
}

bool TitleNodeAvatarChangeAvatar::IsCursorVisible() const {
    return cursor && cursor->isVisible();
}

void TitleNodeAvatarChangeAvatar::UpdatePage() {
    static constexpr eng::Rect kPages[] = {art::avatar_000::avatar_page0, art::avatar_000::avatar_page1,
                                           art::avatar_000::avatar_page2};
    if (pageSprite && page >= 0 && page < static_cast<int>(std::size(kPages)))
        pageSprite->setTextureRect(kPages[page]);
    if (preview) {
        eng::Rect rect;
        GameAppBase::GetAvatarRect(selected, rect);
        preview->setTextureRect(rect);
    }
    if (!cursor) return;
    // Turning the page keeps the selection and its preview; only the cursor hides until its page
    // is shown again.
    const bool onThisPage = selected / kPerPage == page;
    cursor->setVisible(onThisPage);
    if (!onThisPage) return;
    const int d = selected % kPerPage;
    // Cells are 36 points apart. For d = 12 the column is 2 and the row 2, so the cursor goes to
    // (214, 104) from the origin.
    cursor->setPosition(At(142 + 36 * float(d % 5), 32 + 36 * float(d / 5)));
}

// Turns an engine point into an avatar number, or -1 off the grid. Rows count down from the box's
// top because the engine's y grows upward. A point 80 right of the left edge and 40 below the top,
// with no inset, is column 2, row 1, so 7 plus the offset of the current page. With an inset of 2,
// the leftmost points come out negative and are raised to column 0.
int TitleNodeAvatarChangeAvatar::CellAt(const eng::Vec2& gl, float columnInset) const {
    if (!app || !pageSprite || !app->IsHit(pageSprite, gl)) return -1;
    const eng::Rect box = app->GetSpriteRect(pageSprite, false);
    const float col = (gl.x - box.getMinX() - columnInset) / 36;
    const float row = (box.getMaxY() - gl.y) / 36;
    const int c = std::max(0, int(std::floor(col))) % 5;
    const int r = std::clamp(int(std::floor(row)), 0, 6);
    return c + 5 * r + kPerPage * page;
}

bool TitleNodeAvatarChangeAvatar::ToucheBegan(const eng::TouchSet& touches) {
    eng::Vec2 gl, ui;
    if (!FirstTouch(touches, gl, ui)) return true;
    const int cell = CellAt(gl, 0);
    if (cell >= 0) {
        selected = cell;
        PlayEffect(sound::soft_chime);
        UpdatePage();
    }
    // The button boxes are tested in UI points, unlike the grid above, which takes the engine's
    // point.
    const float ox = origin.x, oy = origin.y;
    if (eng::Rect(ox + 168, oy + 280, 96, 40).containsPoint(ui)) {
        pressed = kConfirm;
        if (confirmPressed) confirmPressed->setVisible(true);
    } else if (eng::Rect(ox + 112, oy + 272, 52, 46).containsPoint(ui)) {
        pressed = kPrevious;
    } else if (eng::Rect(ox + 264, oy + 272, 52, 46).containsPoint(ui)) {
        pressed = kNext;
    }
    return true;
}

bool TitleNodeAvatarChangeAvatar::ToucheMoved(const eng::TouchSet& touches) {
    eng::Vec2 gl, ui;
    if (!FirstTouch(touches, gl, ui)) return true;
    const int cell = CellAt(gl, 2);
    if (cell >= 0) {
        // A finger moving inside one cell sends many moves, so the chime sounds only when the cell
        // changes.
        if (cell != selected) PlayEffect(sound::soft_chime);
        selected = cell;
        UpdatePage();
    }
    return true;
}

// The chooser's one way out is its confirm button.
bool TitleNodeAvatarChangeAvatar::GoBack() {
    pressed = kConfirm;
    // An empty set will do, because ToucheEnded looks only at the noted button and not at where
    // the finger lifted.
    return ToucheEnded({});
}

bool TitleNodeAvatarChangeAvatar::ToucheEnded(const eng::TouchSet&) {
    switch (pressed) {
    case kConfirm:
        PlayEffect(sound::button);
        // Cleared before the delegate is called, since this branch returns without reaching the
        // reset at the end.
        pressed = kNone;
        // The owner fades this screen out and lets it go; nothing of ours follows.
        if (delegate) delegate->CloseScreen(selected);
        return true;
    case kPrevious:
        PlayEffect(sound::button);
        // Adding kPageCount - 1 steps back without going negative, so page 0 wraps to the last
        // page.
        page = (page + kPageCount - 1) % kPageCount;
        UpdatePage();
        break;
    case kNext:
        PlayEffect(sound::button);
        page = (page + 1) % kPageCount;
        UpdatePage();
        break;
    default:
        break;
    }
    if (confirmPressed) confirmPressed->setVisible(false);
    pressed = kNone;
    return true;
}
