#pragma once
// Plugs the game into the desktop front ends: its host, its application object, and the runner's
// start requests and conditions.

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DesktopHost;
struct DesktopHostOptions;

namespace front {
struct CommandLine;

// Makes the host the binding installs when the game first needs one: a DesktopHost unless a front end
// of its own (the web page) sets a maker of a host built on it. Call before InstallGameBinding.
using HostMaker = std::function<std::unique_ptr<DesktopHost>(const DesktopHostOptions& options)>;
void SetHostMaker(HostMaker maker);

// Headless runs: the host records links, tweets and ads instead of opening them, and keeps its data in
// the engine's writable directory (the runner's save directory). --lang picks the host's language;
// --online / --offline force its internet check.
void InstallGameBinding(const CommandLine& options);
// What the host shows over the game now (ad banner label, tweet and ad notices), aged by dt seconds.
// Empty before the game starts.
std::vector<std::string> HostNoticeLines(float dt);
} // namespace front
