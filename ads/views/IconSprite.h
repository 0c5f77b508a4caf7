#pragma once
// A sprite of a downloaded app icon. The icon file can change between passes, so its cached texture
// is dropped first; an unreadable file gives null.
#include <string>

namespace eng {
class Sprite;
}

namespace ads {
eng::Sprite* CreateIconSprite(const std::string& path);
}
