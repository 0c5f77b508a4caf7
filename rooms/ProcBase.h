#pragma once
// Small procedures a room ticks until they report that they are finished.
#include "engine/core/Ref.h"

class GameAppBase;

class ProcBase : public eng::Ref {
public:
    ProcBase();
    virtual bool IsWaitDelete() { return true; }
    virtual void EnterForeground() {}
    virtual void tick(float dt) = 0;

protected:
    GameAppBase* app;
    int value = 0;
};

// Fades the background music's volume to a target after a delay.
class ProcBGMVolumeFadeTo : public ProcBase {
public:
    static ProcBGMVolumeFadeTo* create(float delay, float duration, float targetVolume);
    bool IsWaitDelete() override { return elapsed == duration; }
    void tick(float dt) override;

private:
    ProcBGMVolumeFadeTo(float delay, float duration, float targetVolume);
    float startVolume;
    float volumeChange;
    float delay;
    float elapsed = 0;
    float duration;
};
