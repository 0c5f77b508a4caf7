// The desktop's back key where the game has nowhere to go back to: a notice, then a quit on a second
// press within the window; any press the game takes starts over.
#include "front/BackKey.h"

#include <gtest/gtest.h>

namespace {

using front::BackKey;
using Outcome = BackKey::Outcome;

TEST(BackKeyTest, SecondPressWithinTheWindowQuits) {
    struct Step {
        float before; // seconds of game time before the press
        bool gameWentBack;
        Outcome expected;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"twice quickly", {{0, false, Outcome::AskedToQuit}, {0.5f, false, Outcome::Quit}}},
        {"just inside the window", {{0, false, Outcome::AskedToQuit}, {1.95f, false, Outcome::Quit}}},
        {"too late: asks again",
         {{0, false, Outcome::AskedToQuit}, {2.1f, false, Outcome::AskedToQuit}, {1, false, Outcome::Quit}}},
        {"the game takes a press in between",
         {{0, false, Outcome::AskedToQuit},
          {0.2f, true, Outcome::WentBack},
          {0.2f, false, Outcome::AskedToQuit}}},
        {"the game always takes it", {{0, true, Outcome::WentBack}, {0.1f, true, Outcome::WentBack}}},
    };
    for (const Case& c : cases) {
        BackKey key;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Time arrives in frames, as it does in the program.
            for (float t = 0; t + 1e-4f < c.steps[i].before; t += 1.0f / 60) key.tick(1.0f / 60);
            EXPECT_EQ(key.press(c.steps[i].gameWentBack), c.steps[i].expected)
                << c.what << ", press " << i + 1;
        }
    }
}

} // namespace
