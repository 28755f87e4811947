// The copy of an object's parameters into the generator records, the first part of every build.
#include <algorithm>
#include <climits>

#include "CTolvoPlugin.h"
#include "OtolvoTable.h"
#include "ToFloat.h"
#include "Tolvo.h"

namespace {

// The plain copy: every parameter the description sends INTO a record or a loose value.
void copy_table(const BaseContainer& bc)
{
    for (const CopiedParameter& p : Otolvo::kCopiedParameters) {
        switch (p.type) {
        case ParameterType::kLong: *p.whole = bc.GetLong(p.id, p.fallback_kept ? *p.whole : static_cast<LONG>(p.fallback)); break;
        case ParameterType::kBool: *p.whole = bc.GetBool(p.id, p.fallback != 0) ? 1 : 0; break;
        case ParameterType::kReal: *p.real = to_float(bc.GetReal(p.id, static_cast<Real>(p.fallback))); break;
        default: break; // vectors and strings are never copied
        }
    }
}

#if TOLVO_EDITION != 120
// A length below 0.00001 becomes 0.00001.
void clamp_length(float& length)
{
    if (static_cast<double>(length) < 0.00001) length = static_cast<float>(0.00001);
}
#endif

// A container may hold anything (a scene from elsewhere, a script), but the records hold only
// what their tables can take. Levels may not be negative; where levels x segments passes the
// taper table, the segments per level are kept and the levels cut to what fits. Segments of
// 0 or fewer are kept: such a tree has no segment index, and its recursion returns at its
// first call; there the levels are cut only so far that their product keeps within 32 bits.
// Values within these limits pass unchanged.
void keep_segments_in_limits(int& levels, int& segments)
{
    if (segments > 0) {
        segments = std::min(segments, kMaxSegmentIndices);
        levels = std::clamp(levels, 0, kMaxSegmentIndices / segments);
    } else {
        const long long most = segments == 0 ? INT_MAX : INT_MAX / -static_cast<long long>(segments);
        levels = static_cast<int>(std::clamp<long long>(levels, 0, most));
    }
}

} // namespace

void copy_parameters(const BaseContainer& bc)
{
    copy_table(bc);

    // The rules beyond the plain copy.
    // - TREE_LEVELS falls back on the levels the last build left in the record (FALLBACK
    //   KEPT; edition 1.20 on 4), and TREE_JITTER is a field of the tree's record in 1.20 but
    //   a loose value in 2.00 (INTO_IN): both are written in the table.
    // - The ring buffers hold 64 vertices: sides are held within 0 ... 64.
    // - The taper tables hold 1600 segment indices: see keep_segments_in_limits. A segment
    //   count of 0 or below grows no tree (no wood, no leaves: the build answers null), or,
    //   for the roots, the tree alone.
    // - Lengths of edition 2.00 are at least 0.00001, so that no level has no length.
    // - The roots grow upward and are turned over when written: their record holds
    //   ROOT_GRAVITY with its sign inverted, so that they droop downward as they should.
    // - TREE_SEED selects the table of variations the build reads (use_seed).
    Tolvo.TREE_SIDES = std::clamp(Tolvo.TREE_SIDES, 0, kMaxSides);
#if TOLVO_EDITION != 120
    clamp_length(Tolvo.TREE_LENGTH);
#endif
    keep_segments_in_limits(Tolvo.TREE_LEVELS, Tolvo.TREE_SEGMENTS);
#if TOLVO_EDITION != 120
    clamp_length(TolvoRoots.ROOT_LENGTH);
    TolvoRoots.ROOT_GRAVITY = -TolvoRoots.ROOT_GRAVITY;
    keep_segments_in_limits(TolvoRoots.ROOT_LEVELS, TolvoRoots.ROOT_SEGMENTS);
    use_seed(Loose.TREE_SEED);
#endif
}
