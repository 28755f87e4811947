// The one hash mixer of the host: SplitMix64's finaliser, which spreads every bit of a 64-bit
// word over all of the answer's. The OBJ numbering, the vertex split's table and the leaf
// thinning's ranks take their hashes from it; nothing that reaches a file depends on its
// values but the ranks, whose choice of cards it fixes.
#ifndef TOLVO_HOST_BASE_MIX_H
#define TOLVO_HOST_BASE_MIX_H

#include <cstdint>

namespace host {

constexpr uint64_t Mix(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

} // namespace host

#endif
