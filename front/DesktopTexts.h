#pragma once
// The desktop program's own texts (the F1 hint, the quit notice, the help and how-to lines): keys of
// the host's string tables, shown in the game's language. The English stays here too for runs
// without the game's tables (the engine's demo, unit tests).
#include <string>

namespace front {

struct DesktopText {
    const char* key;
    const char* english;
};

// The text in the game's language, or its English when the tables have none.
std::string Text(const DesktopText& text);

namespace texts {
inline constexpr DesktopText kHelpHint{"desktopHelpHint", "F1: controls"};
inline constexpr DesktopText kQuitNotice{"desktopQuitNotice", "Press Escape again to quit"};
// Lines beside the how-to screen's close button.
inline constexpr DesktopText kHowto{"desktopHowto",
                                    "ON THIS COMPUTER: MOUSE TOUCHES,\nARROWS TILT, S SHAKES, "
                                    "ESC GOES BACK.\nRIGHT CLICK PINS A FINGER: DRAG\nTO OR FROM IT TO "
                                    "PINCH OR SPREAD.\nF1: ALL THE KEYS"};
// The help screen (the pixel font's English has capitals only).
inline constexpr DesktopText kHelpTitle{"desktopHelpTitle", "CONTROLS (THE GAME IS PAUSED)"};
inline constexpr DesktopText kHelpLeftMouse{"desktopHelpLeftMouse", "LEFT MOUSE"};
inline constexpr DesktopText kHelpRightClick{"desktopHelpRightClick", "RIGHT CLICK"};
inline constexpr DesktopText kHelpTouch{"desktopHelpTouch", "TOUCH"};
inline constexpr DesktopText kHelpPin{"desktopHelpPin", "PIN A FINGER"};
inline constexpr DesktopText kHelpLift{"desktopHelpLift", "(AGAIN: LIFT IT)"};
// Two fingers and more with one mouse: pin, then drag; pin several, then touch.
inline constexpr DesktopText kHelpPinchKeys{"desktopHelpPinchKeys", "PIN + DRAG"};
inline constexpr DesktopText kHelpPinch{"desktopHelpPinch", "PINCH (TO IT), SPREAD (AWAY)"};
inline constexpr DesktopText kHelpFingersKeys{"desktopHelpFingersKeys", "PINS + CLICK"};
inline constexpr DesktopText kHelpFingers{"desktopHelpFingers", "SEVERAL FINGERS AT ONCE"};
inline constexpr DesktopText kHelpTiltLeft{"desktopHelpTiltLeft", "TIP LEFT"};
inline constexpr DesktopText kHelpTiltRight{"desktopHelpTiltRight", "TIP RIGHT"};
inline constexpr DesktopText kHelpTiltUp{"desktopHelpTiltUp", "LAY IT FLAT"};
inline constexpr DesktopText kHelpTiltDown{"desktopHelpTiltDown", "TIP TOWARD YOU"};
inline constexpr DesktopText kHelpUpsideDown{"desktopHelpUpsideDown", "(HOLD) UPSIDE DOWN"};
inline constexpr DesktopText kHelpShake{"desktopHelpShake", "SHAKE"};
inline constexpr DesktopText kHelpBack{"desktopHelpBack", "BACK"};
inline constexpr DesktopText kHelpBackWhere{"desktopHelpBackWhere", "(HOME; TITLE: TWICE QUITS)"};
inline constexpr DesktopText kHelpMenu{"desktopHelpMenu", "MENU"};
inline constexpr DesktopText kHelpQuit{"desktopHelpQuit", "QUIT"};
inline constexpr DesktopText kHelpFullscreen{"desktopHelpFullscreen", "FULLSCREEN"};
inline constexpr DesktopText kHelpThisHelp{"desktopHelpThisHelp", "THIS HELP"};
inline constexpr DesktopText kHelpPad{"desktopHelpPad",
                                      "PAD: LEFT STICK TIPS,\nL SHAKES, R TURNS OVER,\nRIGHT "
                                      "STICK/D-PAD MOVE\nTHE POINTER, A TOUCHES,\nBACK IS BACK"};
inline constexpr DesktopText kHelpClose{"desktopHelpClose", "HELP, BACK OR A CLICK CLOSES THIS"};

inline constexpr DesktopText kAll[] = {
    kHelpHint,     kQuitNotice,      kHowto,        kHelpTitle,    kHelpLeftMouse, kHelpRightClick,
    kHelpTouch,    kHelpPin,         kHelpLift,     kHelpTiltLeft, kHelpTiltRight, kHelpTiltUp,
    kHelpTiltDown, kHelpUpsideDown,  kHelpShake,    kHelpBack,     kHelpBackWhere, kHelpMenu,
    kHelpQuit,     kHelpFullscreen,  kHelpThisHelp, kHelpPad,      kHelpClose,     kHelpPinchKeys,
    kHelpPinch,    kHelpFingersKeys, kHelpFingers};
} // namespace texts

} // namespace front
