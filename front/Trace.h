#pragma once
// --trace: one line per event on standard output, starting with the frame number ("120 scene demo").
// The runner traces scene changes and effects; the game's hooks add their own (room state changes).
#include <string>

namespace eng {
class Node;
}

namespace front {
void EnableTrace(bool on);
bool TraceEnabled();
// Prints "FRAME what" when tracing is on; does nothing otherwise.
void TraceEvent(const std::string& what);
// A hash of what the node tree shows (positions, rotations, scales, visibility, opacity, in child
// order), as 16 hex digits: two runs that drift apart anywhere on screen print different digests.
std::string SceneDigest(const eng::Node& root);
} // namespace front
