/*
 * Keeps the panels' quarter turns and the drift's hold time as two separate states; Hold does not
 * check AllUpright, so the caller orders the two.
 */
#include "rooms/Room008Snow.h"

#include <algorithm>

namespace {
constexpr int kStartTurns[Room008Snow::kStartSets][Room008Snow::kPanels] = {
    {2, 2, 3, 3}, {3, 3, 2, 2}, {1, 2, 2, 1}};
} // namespace

void Room008Snow::Deal(int set) {
    for (int i = 0; i < kPanels; ++i) turns[i] = kStartTurns[set][i];
}

int Room008Snow::TurnPanel(int i) {
    // Turns wrap after 3, so a panel dealt 3 is upright after one touch and one dealt 1 needs
    // three.
    turns[i] = (turns[i] + 1) % 4;
    return turns[i];
}

bool Room008Snow::AllUpright() const {
    return std::all_of(turns.begin(), turns.end(), [](int turn) { return turn == 0; });
}

bool Room008Snow::Hold(float dt) {
    holdTime = AdvanceHoldTime(holdTime, dt);
    return IsDriftComplete(holdTime);
}

float Room008Snow::AdvanceHoldTime(float t, float dt) {
    return std::min(t + dt, kFullHold);
}

float Room008Snow::DriftScaleY(float t) {
    return 2 * t / kFullHold;
}
