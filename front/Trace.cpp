/*
 * Prints event lines while a switch shared by the file is on, and folds a node tree into one
 * 64-bit hash. SceneDigest works whether or not the switch is on: it feeds a fresh Digest from the
 * root down, hidden nodes included, each node before its children.
 */
#include "front/Trace.h"

#include "engine/core/Director.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace front {

namespace {
bool traceOn = false;

// FNV-1a, 64 bits.
struct Digest {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    }
    // Hashes the float's bit pattern, so there is no tolerance: even 0.0 and -0.0 give different
    // input.
    void number(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        bytes(&bits, sizeof bits);
    }
    void node(const eng::Node& n) {
        number(n.getPositionX());
        number(n.getPositionY());
        number(n.getRotation());
        number(n.getScaleX());
        number(n.getScaleY());
        const unsigned char flags[2] = {static_cast<unsigned char>(n.isVisible() ? 1 : 0), n.getOpacity()};
        bytes(flags, sizeof flags);
        // The count records the tree's shape: a chain of three nodes hashes counts 1, 1, 0, a
        // parent with two children 2, 0, 0.
        const uint64_t children = n.getChildrenCount();
        bytes(&children, sizeof children);
        for (const eng::Node* child : n.getChildren()) node(*child);
    }
};
} // namespace

void EnableTrace(bool on) {
    traceOn = on;
}

bool TraceEnabled() {
    return traceOn;
}

void TraceEvent(const std::string& what) {
    if (!traceOn) return;
    std::printf("%lu %s\n", eng::Director::instance().frameCount(), what.c_str());
}

std::string SceneDigest(const eng::Node& root) {
    Digest d;
    d.node(root);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(d.h));
    return text;
}

} // namespace front
