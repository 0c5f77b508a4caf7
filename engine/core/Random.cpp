/*
 * All draws share lrand48's single process-wide state, so adding or skipping one shifts every
 * later value for a given seed.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <cstdlib>

namespace eng {

void SeedRandom(long seed) {
    srand48(seed);
}

long RandomBits() {
    return lrand48();
}

double RandomUnit() {
    return static_cast<double>(lrand48()) / 2147483648.0;
}

float RandomUnitFloat() {
    return static_cast<float>(RandomUnit());
}

int RandomBelow(int n) {
    return static_cast<int>(std::floor(RandomUnit() * n));
}

} // namespace eng
