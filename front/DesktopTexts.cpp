/*
 * Looks a text up through the text hook; with no hook or an empty answer, the English.
 */
#include "front/DesktopTexts.h"

#include "front/GameHooks.h"

namespace front {

std::string Text(const DesktopText& text) {
    const GameHooks& hooks = CurrentGameHooks();
    if (hooks.text) {
        std::string shown = hooks.text(text.key);
        if (!shown.empty()) return shown;
    }
    return text.english;
}

} // namespace front
