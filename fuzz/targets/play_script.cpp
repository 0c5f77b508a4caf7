// The headless runner's play-script parser: any text parses or fails with a line number in range.
#include "front/PlayScript.h"

#include <algorithm>
#include <cstdlib>
#include <string>

// The parser asks a registry only when one is given; this target gives none, so the registry's one
// query is answered here rather than linking the game's hooks and the engine behind them.
bool front::ConditionRegistry::arity(const std::string&, int&) const {
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    front::PlayScript script;
    front::ParseError error;
    if (front::ParsePlayScript(text, "fuzz.play", nullptr, script, error)) return 0;
    const long lines = 1 + std::count(text.begin(), text.end(), '\n');
    if (error.line < 0 || error.line > lines || error.message.empty()) std::abort();
    return 0;
}
