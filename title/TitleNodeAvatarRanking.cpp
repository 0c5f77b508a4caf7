/*
 * Asks a socket manager for the records of the stored friends and the player, sorts them by time
 * and draws them as rows that can be tapped. Init fills requestList, RequestRecords hands it over
 * as soon as the manager is idle, OnRecvAvatarResInfo turns the answer into entries, and tick
 * draws the rows a moment later or gives up after the time-out. Row k on the page stands for
 * entries[k], which touches and the removal of a friend rely on, so a change to entries has to be
 * followed by UpdateAvatarRankingInfo.
 */
#include "title/TitleNodeAvatarRanking.h"

#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "assetgen/Sounds.h"
#include "engine/action/Action.h"
#include "engine/scene/LabelTTF.h"
#include "save/CSettings.h"
#include "title/AvatarText.h"
#include "title/TitleArt.h"
#include "title/TitleNodeAvatarDeleteRanking.h"
#include <algorithm>

namespace {
constexpr int kLabelZ = 20;
constexpr int kNoTimeKey = 9999999;
const eng::Color3B kBlack{0, 0, 0};
} // namespace

AvatarRankingInfo* AvatarRankingInfo::create(const AvatarResInfo& record) {
    auto* info = new AvatarRankingInfo();
    info->type = record.type;
    info->score = record.score;
    info->friendID = record.friendID;
    info->nickName = record.nickname;
    return eng::autoreleased(info);
}

TitleNodeAvatarRanking* TitleNodeAvatarRanking::create(TitleNodeAvatarDelegate* delegate) {
    auto* screen = new TitleNodeAvatarRanking();
    screen->delegate = delegate;
    screen->Init();
    return eng::autoreleased(screen);
}

TitleNodeAvatarRanking::~TitleNodeAvatarRanking() {
    // The manager was given this screen to answer to, so an open request is cancelled before the
    // screen is gone. ownManager is destroyed only after this body, which keeps the raw pointer
    // valid here.
    if (pendingManager) pendingManager->Cancel();
}

std::vector<std::string> TitleNodeAvatarRanking::RequestList(const std::vector<std::string>& friends,
                                                             const std::string& own) {
    std::vector<std::string> list = friends;
    // Friends A and B with own ID C give A, B, C; if C is already among the friends the list stays
    // as it is, so the player isn't asked for twice.
    if (std::find(list.begin(), list.end(), own) == list.end()) list.push_back(own);
    return list;
}

std::vector<AvatarResInfo> TitleNodeAvatarRanking::OrderRecords(std::vector<AvatarResInfo> records) {
    // Scores 500, 0, 300, -1 come out as 300, 500, 0, -1: the last two share one key and the
    // stable sort leaves them in the order received.
    auto key = [](const AvatarResInfo& r) { return r.score < 1 ? kNoTimeKey : r.score; };
    std::stable_sort(records.begin(), records.end(),
                     [&](const AvatarResInfo& a, const AvatarResInfo& b) { return key(a) < key(b); });
    return records;
}

void TitleNodeAvatarRanking::Init() {
    TitleNodeAvatarBase::Init();
    const float cx = winSize.width / 2 - origin.x;
    AddPicture("avatar_004.png", cx, 160);
    const std::string titleFile = Text("avatar_014");
    AddPicture(titleFile.c_str(), 16, 28)->setAnchorPoint({0, 0.5f});
    closeButton = AddPicture("avatar_009.png", 296, 24);
    closePressed = AddPicture("avatar_012.png", 296, 24);
    closePressed->setVisible(false);
    // Inside the panel's border in both languages: wrapped, and at the pixel font's own size when
    // even the wrapped lines overflow.
    statusLabel = avatar::MakeLabel("", 16, {272, 150}, eng::TextAlignment::Center, kBlack);
    statusLabel->setSmallerSizeToFit(8);
    statusLabel->setPosition(At(cx, 144));
    addChild(statusLabel.get(), 100);
    AddFadeSprite(statusLabel.get());
    if (app && app->IsInternetConnection()) {
        const std::vector<std::string> list =
            settings ? RequestList(settings->avatarInfo.rankingFriendID, settings->avatarInfo.friendID)
                     : std::vector<std::string>();
        // RequestList puts the player's own ID in, so a list of one holds no friend to compare
        // with, and without settings it is empty. Nothing is sent then.
        if (list.size() <= 1) {
            avatar::SetLabelText(statusLabel.get(), Text("avatarText7"));
        } else {
            // Filled before the call because RequestRecords reads the member. If the manager isn't
            // idle yet the list stays, and tick tries again.
            requestList = list;
            RequestRecords();
            avatar::SetLabelText(statusLabel.get(), Text("avatarText8"));
        }
    } else {
        avatar::SetLabelText(statusLabel.get(), Text("avatarMessage1"));
    }
    timer = kRowDelay;
    Fadein(0);
    schedule([this](float dt) { tick(dt); }, "tick");
}

void TitleNodeAvatarRanking::RequestRecords() {
    // A manager of the screen's own, so that no other screen's request replaces this one or is
    // replaced by it.
    if (!ownManager) ownManager = GameAppBase::CreateSocketManager();
    SocketManager* manager = ownManager.get();
    if (!manager || !manager->IsStateIdle()) return;
    // Set before the request goes out: an answer that came within the call would clear it, and
    // setting it afterwards would leave the page waiting.
    pendingManager = manager;
    manager->AvatarReqInfo(requestList, this);
    requestList.clear();
}

std::string TitleNodeAvatarRanking::GetStatusText() const {
    return statusLabel ? statusLabel->getString() : std::string();
}

bool TitleNodeAvatarRanking::IsStatusVisible() const {
    return statusLabel && statusLabel->isVisible();
}

void TitleNodeAvatarRanking::OnRecvAvatarResInfo(const std::vector<AvatarResInfo>& list) {
    received = list;
    pendingManager = nullptr;
    state = kStateReceived;
    TakeRecords();
}

void TitleNodeAvatarRanking::TakeRecords() {
    if (statusLabel) statusLabel->setVisible(false);
    entries.clear();
    // The records are moved into OrderRecords and come back as a new sorted vector, so received is
    // cleared after the loop to leave it in a known state.
    for (const AvatarResInfo& record : OrderRecords(std::move(received))) {
        entries.emplace_back(AvatarRankingInfo::create(record));
        if (settings)
            settings->UpdateAvatarInfoCache(record.type, record.friendID.c_str(), record.nickname.c_str());
    }
    received.clear();
}

void TitleNodeAvatarRanking::tick(float dt) {
    if (!requestList.empty()) RequestRecords();
    // One clock covers both waits, for a free manager and for the answer. After the time-out both
    // conditions are false, so the message is set once.
    if (pendingManager || !requestList.empty()) {
        waited += dt;
        if (waited >= kRequestTimeout) {
            if (pendingManager) pendingManager->Cancel();
            pendingManager = nullptr;
            requestList.clear();
            avatar::SetLabelText(statusLabel.get(), Text("avatarMessage6"));
        }
    }
    if (state != kStateReceived) return;
    // The timer starts to run down when the records are in: at 60 ticks a second its 0.15 s last
    // about nine ticks.
    timer -= dt;
    if (timer > 0) return;
    UpdateAvatarRankingInfo();
    state = kStateIdle;
}

void TitleNodeAvatarRanking::UpdateAvatarRankingInfo() {
    for (auto& node : rowItems) {
        // The base's fade list holds the row nodes too, so they must leave it as well; rowItems
        // still keeps each node alive until it's off the page.
        fadeItems.erase(std::remove(fadeItems.begin(), fadeItems.end(), node), fadeItems.end());
        node->removeFromParent();
    }
    rowItems.clear();
    rows.clear();
    const std::string own = settings ? settings->avatarInfo.friendID : std::string();
    // The friend ID entry opens its field only while fewer than 7 friends are stored, so 7 friends
    // and the player just fill the 8 rows.
    const size_t count = std::min<size_t>(entries.size(), kMaxRows);
    for (size_t k = 0; k < count; ++k) {
        const AvatarRankingInfo& e = *entries[k];
        const float y = 64 + 32 * float(k);
        const bool isOwn = !own.empty() && e.friendID == own;
        const eng::Rect& backPixel =
            isOwn ? art::avatar_000::row_own
                  : (k % 2 == 1 ? art::avatar_000::row_odd : art::avatar_000::row_even);
        std::vector<eng::Node*> made;
        if (avatarBatch) {
            eng::Sprite* back = eng::Sprite::createWithTexture(avatarBatch->getTexture(), backPixel);
            back->setScaleX(288);
            back->setScaleY(32);
            back->setPosition(At(winSize.width / 2 - origin.x, y));
            avatarBatch->addChild(back);
            rows.emplace_back(back);
            made.push_back(back);
            eng::Rect rect;
            GameAppBase::GetAvatarRect(e.type, rect);
            eng::Sprite* face = eng::Sprite::createWithTexture(avatarBatch->getTexture(), rect);
            face->setScale(2);
            face->setPosition(At(64, y));
            avatarBatch->addChild(face, 1);
            made.push_back(face);
        }
        auto addLabel = [&](const std::string& text, float size, const eng::Size& box,
                            eng::TextAlignment align, const eng::Vec2& anchor, float x, float ly,
                            bool cut = false) {
            eng::LabelTTF* label = cut ? avatar::MakeNameLabel(text, size, box, align, kBlack)
                                       : avatar::MakeLabel(text, size, box, align, kBlack);
            label->setAnchorPoint(anchor);
            label->setPosition(At(x, ly));
            addChild(label, kLabelZ);
            made.push_back(label);
        };
        addLabel(std::to_string(k + 1), 18, {32, 32}, eng::TextAlignment::Center, {0.5f, 0.5f}, 32, y);
        addLabel(e.nickName, 16, {128, 32}, eng::TextAlignment::Left, {0, 0.5f}, 84, y + 2, true);
        // The time ends at the row's right edge whatever its font's width.
        addLabel(avatar::FormatTime(e.score), 18, {128, 32}, eng::TextAlignment::Right, {1, 0.5f}, 300,
                 y + 2);
        // rowItems lets the next rebuild find these nodes. Row k waits 0.05 s times k and then
        // fades in over 0.15 s, so row 7 starts at 0.35 s and is done at 0.5 s.
        for (eng::Node* node : made) {
            fadeItems.emplace_back(node);
            rowItems.emplace_back(node);
            node->setOpacity(0);
            node->runAction(eng::Sequence::create(
                {eng::DelayTime::create(0.05f * float(k)), eng::FadeTo::create(kRowDelay, 255)}));
        }
    }
}

int TitleNodeAvatarRanking::RowAt(const eng::Vec2& gl) const {
    if (!app) return -1;
    for (size_t k = 0; k < rows.size(); ++k)
        if (app->IsHit(rows[k].get(), gl)) return int(k);
    return -1;
}

bool TitleNodeAvatarRanking::ToucheBegan(const eng::TouchSet& touches) {
    if (subScreen) return subScreen->ToucheBegan(touches);
    eng::Vec2 gl, ui;
    if (!FirstTouch(touches, gl, ui)) return true;
    if (IsHitButton(closeButton, gl)) {
        if (closePressed) closePressed->setVisible(true);
        pressed = kPressedClose;
    } else if (int row = RowAt(gl); row >= 0) {
        // Row 3 is stored as 5. ToucheEnded compares this with the row under the lifted finger, so
        // sliding to row 4, which gives 6, does nothing.
        pressed = kPressedFirstRow + row;
    }
    return true;
}

bool TitleNodeAvatarRanking::ToucheMoved(const eng::TouchSet& touches) {
    if (subScreen) return subScreen->ToucheMoved(touches);
    return true;
}

bool TitleNodeAvatarRanking::GoBack() {
    if (subScreen) return subScreen->GoBack();
    pressed = kPressedClose;
    return ToucheEnded({});
}

bool TitleNodeAvatarRanking::ToucheEnded(const eng::TouchSet& touches) {
    if (subScreen) return subScreen->ToucheEnded(touches);
    eng::Vec2 gl, ui;
    const bool hasTouch = FirstTouch(touches, gl, ui);
    if (pressed == kPressedClose) {
        pressed = kPressedNone;
        if (closePressed) closePressed->setVisible(false);
        PlayEffect(sound::button);
        // The delegate may remove this screen during the call, so only the return follows.
        if (delegate) delegate->CloseScreen(0);
        return true;
    }
    const int row = hasTouch ? RowAt(gl) : -1;
    if (row >= 0 && pressed == kPressedFirstRow + row && size_t(row) < entries.size()) {
        // Remembered for CloseScreen, which is told only yes or no and not the row.
        selected = row;
        const std::string own = settings ? settings->avatarInfo.friendID : std::string();
        if (entries[row]->friendID != own) {
            PlayEffect(sound::button);
            subScreen = TitleNodeAvatarDeleteRanking::create(this, entries[row]->nickName.c_str());
            addChild(subScreen.get(), 100);
        }
    }
    pressed = kPressedNone;
    if (closePressed) closePressed->setVisible(false);
    return true;
}

void TitleNodeAvatarRanking::CloseScreen(int value) {
    if (value == 1 && selected >= 0 && size_t(selected) < entries.size()) {
        // Copied first, since erasing the entry can destroy it and its ID.
        const std::string id = entries[selected]->friendID;
        entries.erase(entries.begin() + selected);
        if (settings) {
            auto& list = settings->avatarInfo.rankingFriendID;
            list.erase(std::remove(list.begin(), list.end(), id), list.end());
        }
        selected = -1;
        // The whole list is drawn again so that the ranks close up: with the second of four
        // removed, the old third becomes 2.
        UpdateAvatarRankingInfo();
        if (settings) settings->Save();
    }
    if (subScreen) {
        RemoveScreen(subScreen.get());
        subScreen = nullptr;
    }
}
