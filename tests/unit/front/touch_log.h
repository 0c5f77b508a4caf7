#pragma once
// Touches a desktop input source delivers, written down as "began 0@10,20" for comparing in tests.
#include "front/ScriptRunner.h"
#include "engine/core/Geometry.h"

#include <sstream>
#include <string>
#include <vector>

struct TouchLog {
    std::vector<std::string> lines;
    void operator()(desktop::TouchPhase p, int id, const eng::Vec2& ui) {
        std::ostringstream line;
        line << (p == desktop::TouchPhase::Began   ? "began"
                 : p == desktop::TouchPhase::Moved ? "moved"
                                                   : "ended")
             << " " << id << "@" << ui.x << "," << ui.y;
        lines.push_back(line.str());
    }
};
