#pragma once
// Room 6's rule: the stream is shut off by a finger held on its top for 3 s. Past the first second it
// narrows; a finger that leaves lets the hold time run back down, and at 0 the stream runs again.
// Once shut off the pool drains, and the way out needs the pool drained and the door open.
#include "engine/core/Geometry.h"

class Room006Stream {
public:
    // Ordered: the stream flows while below kStopped.
    enum Water { kRunning = 0, kHeld = 1, kStopped = 2, kDraining = 3, kDrained = 4 };
    enum Change { kNoChange, kShutOff, kRunsAgain };
    static constexpr float kHoldToStop = 3;
    static constexpr float kNarrowFrom = 1;

    // The top of the stream, where a finger holds it (UI points).
    static bool InHoldArea(const eng::Vec2& ui);

    // A touch began at `ui`: on the top of the flowing stream, it holds it.
    void TouchBegan(const eng::Vec2& ui);
    // A touch moved to `ui`: off the top, the hold is lost.
    void TouchMoved(const eng::Vec2& ui);
    void LetGo() { holding = false; }
    // Runs the hold time while the stream is held: up while holding, down once let go.
    Change Tick(float dt);
    // Past the first second of hold time the stream narrows; 0 at 1 s, 1 at 3 s.
    bool IsNarrowing() const { return water == kHeld && holdTime >= kNarrowFrom; }
    float Narrowing() const { return (holdTime - kNarrowFrom) / 2; }
    // The shut-off stream starts draining the pool, and the pool has drained.
    void StartDraining() { water = kDraining; }
    void Drained() { water = kDrained; }
    bool IsWayOut(bool doorOpen) const { return water == kDrained && doorOpen; }

    Water GetWater() const { return water; }
    bool IsFlowing() const { return water < kStopped; }
    bool IsHolding() const { return holding; }
    float HoldTime() const { return holdTime; }

private:
    Water water = kRunning;
    bool holding = false;
    float holdTime = 0;
};
