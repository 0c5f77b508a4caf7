#pragma once

#include <string>

#include "tools/assetgen/ArtRecipe.h"
#include "tools/assetgen/SoundRecipe.h"

namespace assetgen {

// The generator also writes C++ headers that name what the recipes define, so that game code says
// art::game_dot::door_open and sound::door_open instead of repeating numbers and keys, and a name
// that no recipe defines fails to compile.

// True for a name usable as a C++ identifier as it stands: a letter or '_' first, then letters,
// digits and '_', and not a keyword.
bool IsCodeName(const std::string& name);
// The namespace of a picture's rectangles: its file name without ".png" ("game_dot.png" ->
// "game_dot"); empty when that is not a code name.
std::string PictureNamespace(const std::string& file);

// ArtRects.h: namespace art, one namespace per picture, one constexpr eng::Rect per named rectangle
// (drawn rects and views) in atlas pixels, in recipe order.
std::string ArtRectsHeader(const ArtBook& book);
// Sounds.h: namespace sound, one key per effect and tune under its code name, and kEffects, every
// effect's key in recipe order.
std::string SoundsHeader(const SoundBook& sounds);

} // namespace assetgen
