#pragma once
// Plugs the game into the desktop front ends: its host, its application object, and the runner's
// start requests and conditions.

#include <string>
#include <vector>

namespace desktop {
struct CommandLine;

// Headless runs: the host records links, tweets and ads instead of opening them, and keeps its data in
// the engine's writable directory (the runner's save directory). --lang picks the host's language;
// --online / --offline force its internet check.
void InstallGameBinding(const CommandLine& options);
// What the host shows over the game now (ad banner label, tweet and ad notices), aged by dt seconds.
// Empty before the game starts.
std::vector<std::string> HostNoticeLines(float dt);
} // namespace desktop
