/*
 * Builds labels and sprites for the avatar screens around a common origin and fades them as one
 * group. Init sets the window size, the origin and the atlas batch, so a derived screen calls it
 * before it adds anything. The helpers that make labels and sprites also enter them in fadeItems,
 * the list Fadein and Fadeout walk; a node made by hand joins it only through AddFadeSprite.
 */
#include "title/TitleNodeAvatarBase.h"

#include "app/GameAppBase.h"
#include "assetgen/ArtRects.h"
#include "engine/action/Action.h"
#include "engine/core/Director.h"
#include "engine/scene/LabelTTF.h"
#include "save/CSettings.h"
#include "title/AvatarText.h"
#include "title/TitleArt.h"
#include <algorithm>

void TitleNodeAvatarBase::Init() {
    TitleNodeBase::Init();
    // Stays null without a host, so derived screens test the pointer before reading from it.
    settings = app ? app->GetSetting() : nullptr;
    winSize = eng::Director::instance().getWinSize();
    // Centres a column 320 points wide and starts it 184 points above the middle: a 320 x 480
    // window gives (0, 56).
    origin = eng::Vec2(winSize.width / 2 - 160, winSize.height / 2 - 184);
    avatarBatch = eng::SpriteBatchNode::create("avatar_000.png", 20);
    AddUpdateNeedTexture(avatarBatch->getTexture());
    addChild(avatarBatch, 10);
}

eng::Vec2 TitleNodeAvatarBase::At(float x, float y) const {
    return title::UI(origin.x + x, origin.y + y);
}

void TitleNodeAvatarBase::AddFadeSprite(eng::Node* node) {
    if (node) fadeItems.emplace_back(node);
}

// Takes an absolute UI point, unlike the helpers that go through At, so the caller adds the origin
// itself.
eng::LabelTTF* TitleNodeAvatarBase::AddTextLabel(const std::string& text, const eng::Vec2& uiPoint, int z) {
    eng::LabelTTF* label =
        avatar::MakeLabel(text, 18, {288, 24}, eng::TextAlignment::Center, {255, 255, 255});
    label->setPosition(title::UI(uiPoint.x, uiPoint.y));
    if (z == -1)
        addChild(label);
    else
        addChild(label, z);
    AddFadeSprite(label);
    return label;
}

bool TitleNodeAvatarBase::IsHitButton(const eng::Node* sprite, const eng::Vec2& point) const {
    return app && sprite && app->IsHit(sprite, point, eng::Rect(0, -16, 0, 16));
}

void TitleNodeAvatarBase::Fadeout(bool remove) {
    for (auto& node : fadeItems) {
        // Ends a fade still under way; otherwise two actions would set the opacity of the same
        // node.
        node->stopAllActions();
        node->runAction(eng::FadeTo::create(kFadeTime, 0));
    }
    if (remove) {
        // Runs on the screen rather than on a faded node, and waits as long as the fade takes
        // before removing it.
        runAction(eng::Sequence::create({eng::DelayTime::create(kFadeTime), eng::RemoveSelf::create()}));
    }
}

void TitleNodeAvatarBase::RemoveScreen(eng::Node* screen) {
    if (!screen) return;
    // The extra reference is dropped by the autorelease pool later; without it removeFromParent
    // could destroy the screen at once.
    screen->retain();
    screen->autorelease();
    screen->removeFromParent();
}

// Waits 0.15 s at the given opacity, as long as a Fadeout takes, then rises for another 0.15 s, so
// a screen faded out at the same moment is gone first. Each item ends at 255, whatever opacity it
// had before.
void TitleNodeAvatarBase::Fadein(int opacity) {
    for (auto& node : fadeItems) {
        node->stopAllActions();
        node->setOpacity(uint8_t(std::clamp(opacity, 0, 255)));
        node->runAction(
            eng::Sequence::create({eng::DelayTime::create(kFadeTime), eng::FadeTo::create(kFadeTime, 255)}));
    }
}

eng::Sprite* TitleNodeAvatarBase::AddPicture(const char* file, float x, float y, int z) {
    eng::Sprite* sprite = eng::Sprite::create(file);
    AddUpdateNeedTexture(sprite->getTexture());
    sprite->setPosition(At(x, y));
    addChild(sprite, z);
    AddFadeSprite(sprite);
    return sprite;
}

eng::LabelTTF* TitleNodeAvatarBase::AddNicknameLabel(const std::string& text, const eng::Color3B& color) {
    const eng::Rect field = avatar::NicknameField();
    eng::LabelTTF* label = avatar::MakeNameLabel(text, 20, field.size, eng::TextAlignment::Left, color);
    // Anchored at its left middle, the label starts at the field's left edge, hence the y of half
    // the field's height below.
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(At(field.origin.x, field.origin.y + field.size.height / 2));
    addChild(label);
    AddFadeSprite(label);
    return label;
}

// The sprite becomes a child of avatarBatch, so against the screen's other nodes it has the
// batch's z of 10.
eng::Sprite* TitleNodeAvatarBase::AddAvatarSprite(const eng::Rect& rect, float x, float y, float scale) {
    eng::Sprite* sprite = eng::Sprite::createWithTexture(avatarBatch->getTexture(), rect);
    sprite->setScale(scale);
    sprite->setPosition(At(x, y));
    avatarBatch->addChild(sprite);
    AddFadeSprite(sprite);
    return sprite;
}

eng::Sprite* TitleNodeAvatarBase::AddDimmer(float x, float y) {
    // One opaque pixel (the cursor's corner), stretched over the screen and tinted black.
    const eng::Vec2 corner = art::avatar_000::avatar_cursor.origin;
    eng::Sprite* dimmer = AddAvatarSprite({corner.x, corner.y, 1, 1}, x, y, 1);
    // The 1 x 1 cut grows to 320 x 320 around the given point; opacity 178 of 255 is about 70
    // percent.
    dimmer->setScaleX(320);
    dimmer->setScaleY(320);
    dimmer->setColor({0, 0, 0});
    dimmer->setOpacity(178);
    return dimmer;
}

std::string TitleNodeAvatarBase::Text(const char* key) const {
    return app ? app->GetString(key) : std::string(key);
}

void TitleNodeAvatarBase::PlayEffect(const char* name) const {
    if (app) app->PlayEffectAsync(name, false);
}

bool TitleNodeAvatarBase::FirstTouch(const eng::TouchSet& touches, eng::Vec2& gl, eng::Vec2& ui) {
    eng::Touch* touch = title::PickTouch(touches);
    if (!touch) return false;
    gl = touch->getLocation();
    ui = touch->getLocationInView();
    return true;
}
