#pragma once
// The game's one random source. It is the C library's 48-bit generator (lrand48), so a seed gives the
// same sequence as it always has: seeded play scripts and saved layouts depend on that sequence.
// Every draw takes exactly one 31-bit value from it.

namespace eng {

void SeedRandom(long seed);

// The next 31-bit value itself, 0 .. 2^31 - 1.
long RandomBits();

// A draw in [0, 1): the next value / 2^31 (exact in a double).
double RandomUnit();

// The same draw rounded to a float; the highest draws round up to 1.0f, as the rooms that draw floats
// always had it.
float RandomUnitFloat();

// A value 0 .. n - 1: floor(next value x n / 2^31). For n above 0.
int RandomBelow(int n);

} // namespace eng
