#pragma once
// Room 15's rule: the block breaks on its tenth touch; the phone held upside down for a second in
// all (the time adds up) makes everything fall up. A block still whole falls too and knocks the door
// off the ceiling, and the room starts over; with the block broken the player lands by the door.
class Room015FallUp {
public:
    static constexpr int kHitsToBreak = 10;
    static constexpr float kUpsideDownSeconds = 1;
    enum Tilt { kTiltBetween = -1, kTiltUpright = 0, kTiltUpsideDown = 2 };
    enum Outcome { kStartOver, kToTheDoor };

    // The tilt a sample's y component (in g) reads as.
    static int TiltOf(double y) { return y > 0.5 ? kTiltUpsideDown : y < -0.5 ? kTiltUpright : kTiltBetween; }
    // A touch on the block; true on the touch that breaks it.
    bool HitBlock() { return --hitsLeft == 0; }
    bool IsBroken() const { return hitsLeft < 1; }
    // One frame before the fall; true once the phone has been upside down long enough.
    bool TickTilt(int tilt, float dt);
    // After the fall, from whether the block was still whole.
    static Outcome AfterFall(bool blockWhole) { return blockWhole ? kStartOver : kToTheDoor; }
    void StartOver() { *this = Room015FallUp(); }

private:
    int hitsLeft = kHitsToBreak;
    float upsideDown = 0;
};
