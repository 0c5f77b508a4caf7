#pragma once
// The little character of every room. Rooms queue actions (walk, jump, wait, fade out, play an effect)
// and watch for the queue's end; the player turns, animates its walk and plays its sounds.
#include "app/SpriteUnRetina.h"
#include "engine/core/Ref.h"
#include "engine/scene/Sprite.h"
#include <deque>
#include <string>

class GameAppBase;

class ActionInfo : public eng::Ref {
public:
    enum Type { kMove = 1, kJump = 2, kWait = 3, kFadeOut = 4, kPlayEffect = 5 };

    ActionInfo(int type, int direction, float duration, const eng::Vec2& target, std::string effect = {})
        : type(type), direction(direction), duration(duration), target(target), effect(std::move(effect)) {}

    int type;
    int direction;
    float duration;
    eng::Vec2 target; // engine coordinates
    std::string effect;
};

class CharInfoPlayer : public eng::Ref {
public:
    enum Direction { kLeft = 0, kRight = 1, kFront = 2, kBack = 3, kClimb = 4 };
    enum ActionState { kIdle = 0, kActing = 1, kFinished = 2 };

    // The figure alone in one of the player's pictures: without the clear two columns either side.
    static constexpr eng::Rect Figure(const eng::Rect& picture) {
        return {picture.origin.x + 2, picture.origin.y, picture.size.width - 4, picture.size.height};
    }
    // The walking speed: 30 frames of 0.05 s per 160 points (about 107 points a second).
    static constexpr float kWalkSecondsPerPoint = 30.0f * 0.05f / 160.0f;

    explicit CharInfoPlayer(eng::SpriteBatchNode* batch);
    ~CharInfoPlayer() override;

    void SetDirection(int d);
    void SetRotateDirection(int r);
    int GetRotateDierction() const { return rotateDirection; }
    void SetScale(float s);
    void SetPosition(const eng::Vec2& p);
    eng::Vec2 GetPosition() const;
    SpriteUnRetina* GetSprite() const { return sprite.get(); }

    void AddActionMove(int d, float duration, const eng::Vec2& target);
    void AddActionJump(int d, float duration, const eng::Vec2& target);
    void AddActionWait(int d, float duration);
    void AddActionFadeOut(int d, float duration);
    void AddActionPlayEffect(const std::string& name);

    void StartAction();
    void CancelAllActions();
    bool IsStateAction() const;
    bool IsEndAction() const { return actionState == kFinished; }
    int GetActionState() const { return actionState; }

    void tick(float dt);

private:
    void Init();
    void tickStateAction();
    void tickAnimation(float dt);
    void ShowPicture(const eng::Rect& picture, bool mirrored);
    void ShowStartPicture(int d);
    void ShowStandingPicture();

    GameAppBase* app;
    eng::SpriteBatchNode* batch; // the room's, not owned
    eng::RefPtr<SpriteUnRetina> sprite;
    std::deque<eng::RefPtr<ActionInfo>> queue;
    int actionState = kIdle;
    int currentType = 0;
    int direction = 0;
    int rotateDirection = 0;
    int animFrame = 0;
    float animTimer = 0;
};
