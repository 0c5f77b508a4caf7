#pragma once
// Small helpers the title screens share: UI points to the engine's, sprites cut from the atlases
// and placed at UI points, and picking the touch of a set a handler follows.
#include "engine/core/Geometry.h"
#include "engine/input/Touch.h"
#include <string>

namespace eng {
class LabelTTF;
class Node;
class Sprite;
class SpriteBatchNode;
} // namespace eng
class SpriteUnRetina;

namespace title {

// A UI point (origin top-left, y down) in the engine's system.
eng::Vec2 UI(float x, float y);
// A pixel sprite of the batch's atlas at scale 2, placed at a UI point, added to the batch; null when
// the atlas did not load.
SpriteUnRetina* AddDotSprite(eng::SpriteBatchNode* batch, const eng::Rect& rect, float x, float y, int z = 0);
// A plain sprite of the batch's atlas (drawn 1:1), placed at a UI point, added to the batch. Never null.
// Never null.
eng::Sprite* AddPlainSprite(eng::SpriteBatchNode* batch, const eng::Rect& rect, float x, float y, int z = 0);
// A one-line "Arial" label in a box, vertically centred.
eng::LabelTTF* MakeLabel(const std::string& text, float size, const eng::Size& box, bool rightAligned);
// preferred when the set holds it, else the set's first touch; null for an empty set.
eng::Touch* PickTouch(const eng::TouchSet& touches, const eng::Touch* preferred = nullptr);
bool Contains(const eng::TouchSet& touches, const eng::Touch* touch);
// The localized text of key, or fallback when the host has none.
std::string TextOr(const char* key, const char* fallback);

} // namespace title
