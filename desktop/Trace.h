#pragma once
// --trace: one line per event on standard output, starting with the frame number ("120 scene demo").
// The runner traces scene changes and effects; the game's hooks add their own (room state changes).
#include <string>

namespace desktop {
void EnableTrace(bool on);
bool TraceEnabled();
// Prints "FRAME what" when tracing is on; does nothing otherwise.
void TraceEvent(const std::string& what);
} // namespace desktop
