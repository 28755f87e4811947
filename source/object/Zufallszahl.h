// The tables of one hundred numbers in [-1, 1] that supply every variation of a tree: the
// fixed table, which every tree reads unless its seed asks for another, and the table a seed
// makes.
#ifndef TOLVO_ZUFALLSZAHL_H
#define TOLVO_ZUFALLSZAHL_H

#include <cstdint>

extern const float Zufallszahl[100];

// The table the running build reads: Zufallszahl, or the one its seed made (use_seed).
extern const float* ZufallszahlInUse;

// The table entry for a non-negative key.
inline float Z(long long key) { return ZufallszahlInUse[key % 100]; }

// The table of a seed: entry i is (n mod 2001 - 1000) / 1000 in single precision, where n is
// the (i + 1)-th output of SplitMix64 started at the seed's 64-bit two's complement (each
// output: add 0x9E3779B97F4A7C15 to the state, then mix it with two xor-shift multiplies and a
// final xor-shift). Integer arithmetic and one correctly rounded division, so every platform
// makes the same numbers. Three decimals and both ends included, like the fixed table.
void make_seeded_table(std::int64_t seed, float table[100]);

// Selects the table for the builds that follow: seed 0 the fixed table, any other seed its own.
void use_seed(std::int64_t seed);

#endif
