#pragma once
// The hooks in force before the game installs its own: `start ...` shows the engine's demo scene,
// settings live in the engine's key/value store, and only the "scene" and "setting" conditions exist.
#include "front/GameHooks.h"

namespace front {
GameHooks MakeDemoHooks();
// Shows the demo scene (running it, or replacing the scene shown).
void ShowDemoScene();
} // namespace front
