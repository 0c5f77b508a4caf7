/*
 * Compares colour by colour, so the right numbers on the wrong counters fail.
 */
#include "rooms/Room019Counters.h"

bool Room019Counters::IsCountRight(const Counts& counters, const Counts& ballCounts) {
    for (int k = 0; k < kColourCount; ++k)
        if (counters[k] != ballCounts[k]) return false;
    return true;
}
