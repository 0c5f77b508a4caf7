#pragma once
// Touches a desktop input source delivers, written down as "began 0@10,20" for comparing in tests.
#include "engine/core/Geometry.h"
#include "front/ScriptRunner.h"

#include <sstream>
#include <string>
#include <vector>

struct TouchLog {
    std::vector<std::string> lines;
    void operator()(front::TouchPhase p, int id, const eng::Vec2& ui) {
        std::ostringstream line;
        line << (p == front::TouchPhase::Began   ? "began"
                 : p == front::TouchPhase::Moved ? "moved"
                                                 : "ended")
             << " " << id << "@" << ui.x << "," << ui.y;
        lines.push_back(line.str());
    }
};
