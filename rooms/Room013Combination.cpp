#include "rooms/Room013Combination.h"

bool Room013Combination::Wiggle(int tile) {
    if (wigglesLeft[tile] <= 0) return false;
    return --wigglesLeft[tile] == 0;
}

int Room013Combination::TurnCounter(int counter) {
    digits[counter] = (digits[counter] + 1) % 10;
    return digits[counter];
}

bool Room013Combination::IsRight(const Digits& digits, const Present& present) {
    // A counter scores for the digit of either tile of its pair; while both tiles of a pair are
    // present only one digit can be shown, so three points need every counter right.
    int score = 0;
    score += digits[0] == 2 && present[0];
    score += digits[0] == 3 && present[5];
    score += digits[1] == 5 && present[2];
    score += digits[1] == 2 && present[4];
    score += digits[2] == 3 && present[1];
    score += digits[2] == 6 && present[3];
    return score == 3;
}
