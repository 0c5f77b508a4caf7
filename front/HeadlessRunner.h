#pragma once
// `marrowgate --headless --script FILE`: no window, no audio device, the software renderer, exact
// 1/60 s frames as fast as the CPU allows. Exit status 0 (every check met), 1 (a check failed; the
// message on standard error), 2 (the script or the options cannot be used).
#include "front/CommandLine.h"

#include <string>

namespace front {

int RunHeadless(const CommandLine& options);

// A fresh private directory under $TMPDIR (or /tmp) for one run's save data; empty on failure.
std::string MakeTemporaryDirectory(const std::string& prefix);

} // namespace front
