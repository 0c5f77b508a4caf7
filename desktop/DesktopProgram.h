#pragma once
// The windowed program: a resizable SDL window showing the design screen whole (letterboxed, whole-
// number scales when they fit), a fixed 1/60 s logic step, the desktop input mapping, focus as
// background and foreground, and the game (or the demo) started through the installed hooks.
#include "front/CommandLine.h"

namespace desktop {

// Runs until the window closes or the game ends the director. Returns the process exit status.
int RunDesktop(const front::CommandLine& options);

// The writable directory of the desktop: $XDG_DATA_HOME/marrowgate, or ~/.local/share/marrowgate.
std::string DesktopWritableDirectory();

} // namespace desktop
