/*
 * Supplies the numbers Z reads through one shared pointer, which use_seed aims at the fixed table
 * or at one computed from a seed. The choice holds until the next use_seed call, so it has to be
 * made before a build starts reading.
 */
#include "Zufallszahl.h"

// The order is part of every tree's shape: never reorder or change an entry.
const float Zufallszahl[100] = {
    -0.821f, 0.234f,  0.906f,  -0.951f, 0.829f,  -0.691f, -0.933f, 0.382f,  -0.165f, 0.197f,  0.588f,  -0.171f, 0.706f,
    -0.688f, 0.792f,  -0.243f, -0.580f, -0.071f, 0.296f,  0.328f,  -0.440f, -0.230f, 0.507f,  -0.131f, 0.312f,  -0.179f,
    0.807f,  0.393f,  0.392f,  -0.687f, 0.937f,  -0.882f, 0.817f,  -0.850f, 0.228f,  0.020f,  -0.798f, -0.648f, -0.219f,
    -0.184f, -0.496f, -0.653f, 0.321f,  0.049f,  -0.913f, -0.151f, 0.567f,  0.329f,  -0.814f, -0.486f, 0.903f,  -0.542f,
    0.609f,  -0.600f, -0.453f, -0.027f, 0.632f,  -0.821f, 0.940f,  0.083f,  0.199f,  0.929f,  -0.138f, 0.298f,  -0.967f,
    0.826f,  -0.653f, 0.091f,  -0.655f, 0.687f,  -0.712f, -0.006f, -0.660f, 0.993f,  0.021f,  0.896f,  -0.943f, -0.535f,
    0.619f,  -0.066f, -0.017f, 0.655f,  -0.757f, -0.839f, 0.233f,  -0.137f, -0.588f, -0.077f, 0.878f,  -0.972f, 0.360f,
    0.995f,  0.652f,  0.659f,  -0.503f, 0.914f,  -0.474f, 0.548f,  -0.631f, 0.932f,
};

const float* ZufallszahlInUse = Zufallszahl;

namespace {
// One buffer serves every non-zero seed: selecting another overwrites the numbers in place, even
// for a reader still holding the pointer.
float seeded[100];
} // namespace

void make_seeded_table(std::int64_t seed, float table[100])
{
    // A negative seed wraps modulo 2^64, so -1 starts from all one bits.
    std::uint64_t state = static_cast<std::uint64_t>(seed);
    for (int i = 0; i < 100; ++i) {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The remainder, 0 to 2000, fits an int before the subtraction makes it signed: 179 gives
        // -821, hence -0.821.
        const int thousandths = static_cast<int>(z % 2001u) - 1000;
        table[i] = static_cast<float>(thousandths) / 1000.0f;
    }
}

void use_seed(std::int64_t seed)
{
    if (seed == 0) {
        ZufallszahlInUse = Zufallszahl;
        return;
    }
    make_seeded_table(seed, seeded);
    ZufallszahlInUse = seeded;
}
