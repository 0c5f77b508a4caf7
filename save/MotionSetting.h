#pragma once
// The stored "settingMotion": what moves the phone in the rooms that read the tilt, shakes or the
// phone turned over. Until the player chooses on the option screen, the device decides: its sensor
// (or the desktop's keys) where it has a usable one, the on-screen pad where it has none.
namespace motion_setting {

enum Value { kFollowDevice = 0, kSensor = 1, kOnScreen = 2 };

inline bool UsesPad(int value, bool sensorUsable) {
    if (value == kOnScreen) return true;
    if (value == kSensor) return false;
    return !sensorUsable;
}

} // namespace motion_setting
