// The copy of an object's parameters into the generator records, the first part of every build.
#include <algorithm>

#include "CTolvoPlugin.h"
#include "Otolvo.h"
#include "ToFloat.h"
#include "Tolvo.h"

namespace {

// The value is read as the host's Real and then passed through to_float, so the decimal fields get
// a float whatever precision Real has. The fallback stands in where the container has no entry for
// the id.
float real(const BaseContainer& bc, LONG id, double fallback)
{
    return to_float(bc.GetReal(id, static_cast<Real>(fallback)));
}

int flag(const BaseContainer& bc, LONG id, bool fallback) { return bc.GetBool(id, fallback) ? 1 : 0; }

#if TOLVO_EDITION != 120
// A length below 0.00001 becomes 0.00001.
void clamp_length(float& length)
{
    // Zero and negative lengths are raised as well. The comparison is made in double, where the
    // float nearest to 0.00001 is still slightly smaller, so a length already raised is set to the
    // same float again.
    if (static_cast<double>(length) < 0.00001) length = static_cast<float>(0.00001);
}
#endif

// A container may hold anything (a scene from elsewhere, a script), but the records hold only
// what their tables and ring buffers can take. Sides are held within 0 and the ring size; levels may
// not be negative and segments not below 1; and where levels x segments passes the taper
// table, the segments per level are kept and the levels cut to what fits. Values within
// these limits pass unchanged.
void keep_segments_in_limits(int& levels, int& segments)
{
    // The segments come first because they are the divisor below: held at 1 or more, they cannot
    // make it divide by zero.
    segments = std::clamp(segments, 1, kMaxSegmentIndices);
    // Whole division rounds down, so levels times segments cannot pass the table. With a table of
    // 100 and 30 segments, 100 / 30 gives 3, and 5 levels become 3, which use 90 entries.
    levels = std::clamp(levels, 0, kMaxSegmentIndices / segments);
}

} // namespace

// Nothing is returned: the values go into the shared Tolvo record and, in editions other than 120,
// also into TolvoRoots and some separate variables. Another call overwrites them.
void copy_parameters(const BaseContainer& bc)
{
    CTolvo& t = Tolvo;
#if TOLVO_EDITION == 120
    t.TREE_LEVELS = bc.GetLong(Otolvo::TREE_LEVELS, 4);
#else
    // The fallback is the record's present value, so a container without this entry leaves the
    // levels as they were, up to the limit applied further down.
    t.TREE_LEVELS = bc.GetLong(Otolvo::TREE_LEVELS, t.TREE_LEVELS);
#endif
    t.TREE_MAX_DEPTH = bc.GetLong(Otolvo::TREE_MAX_DEPTH, 16);
    t.TREE_BRANCHES = bc.GetLong(Otolvo::TREE_BRANCHES, 3);
    t.TREE_BRANCH_ANGLE = real(bc, Otolvo::TREE_BRANCH_ANGLE, 0.5759586531581287);
    t.TREE_BRANCH_TWIST = real(bc, Otolvo::TREE_BRANCH_TWIST, 0.17453292519943295);
    t.TREE_LENGTH_FACTOR = real(bc, Otolvo::TREE_LENGTH_FACTOR, 0.71);
    t.TREE_RADIUS_FACTOR = real(bc, Otolvo::TREE_RADIUS_FACTOR, 0.64);
    t.TREE_LENGTH = real(bc, Otolvo::TREE_LENGTH, 500);
    t.TREE_RADIUS = real(bc, Otolvo::TREE_RADIUS, 45);
    t.TREE_MIN_RADIUS = real(bc, Otolvo::TREE_MIN_RADIUS, 0);
    t.TREE_SIDES = std::clamp(bc.GetLong(Otolvo::TREE_SIDES, 16), 0, kMaxSides);
    t.TREE_SEGMENTS = bc.GetLong(Otolvo::TREE_SEGMENTS, 4);
    t.TREE_BEND_X = real(bc, Otolvo::TREE_BEND_X, 0.06981317007977318);
    t.TREE_BEND_Z = real(bc, Otolvo::TREE_BEND_Z, 0.06981317007977318);
#if TOLVO_EDITION == 120
    t.TREE_JITTER = real(bc, Otolvo::TREE_JITTER, 0.2);
#else
    TREE_JITTER = real(bc, Otolvo::TREE_JITTER, 0.8);
#endif
    t.LEAF_SIZE = real(bc, Otolvo::LEAF_SIZE, 1);
    t.TREE_GRAVITY = real(bc, Otolvo::TREE_GRAVITY, 0.04);
    t.LEAF_ALIGN = real(bc, Otolvo::LEAF_ALIGN, 0);
    t.TREE_CONTINUOUS = flag(bc, Otolvo::TREE_CONTINUOUS, true);
    t.LEAF_STRETCH = real(bc, Otolvo::LEAF_STRETCH, 1);
    t.TREE_SHOW_WOOD = flag(bc, Otolvo::TREE_SHOW_WOOD, true);
    t.TREE_SHOW_LEAVES = flag(bc, Otolvo::TREE_SHOW_LEAVES, true);
    t.TREE_BARE_LEVELS = bc.GetLong(Otolvo::TREE_BARE_LEVELS, 0);
    t.LEAF_ANGLE = real(bc, Otolvo::LEAF_ANGLE, 0);
    t.LEAF_ROTATION = real(bc, Otolvo::LEAF_ROTATION, 0);
    t.LEAF_SEGMENTS = bc.GetLong(Otolvo::LEAF_SEGMENTS, 0);
    t.LEAF_TWIST = real(bc, Otolvo::LEAF_TWIST, 0);
    t.LEAF_SCALE_BY_RADIUS = flag(bc, Otolvo::LEAF_SCALE_BY_RADIUS, false);
    t.LEAF_COUNT = bc.GetLong(Otolvo::LEAF_COUNT, 1);
#if TOLVO_EDITION != 120
    clamp_length(t.TREE_LENGTH);
#endif
    // Both numbers must have been read by now, since the levels allowed depend on the segments.
    keep_segments_in_limits(t.TREE_LEVELS, t.TREE_SEGMENTS);

#if TOLVO_EDITION != 120
    CTolvoRoots& r = TolvoRoots;
    r.ROOT_LENGTH = real(bc, Otolvo::ROOT_LENGTH, 500);
    r.ROOT_RADIUS = real(bc, Otolvo::ROOT_RADIUS, 45);
    r.ROOT_LEVELS = bc.GetLong(Otolvo::ROOT_LEVELS, 4);
    r.ROOT_BRANCHES = bc.GetLong(Otolvo::ROOT_BRANCHES, 3);
    r.ROOT_BRANCH_ANGLE = real(bc, Otolvo::ROOT_BRANCH_ANGLE, 0.5759586531581287);
    r.ROOT_TWIST = real(bc, Otolvo::ROOT_TWIST, 0.17453292519943295);
    r.ROOT_LENGTH_FACTOR = real(bc, Otolvo::ROOT_LENGTH_FACTOR, 0.71);
    r.ROOT_RADIUS_FACTOR = real(bc, Otolvo::ROOT_RADIUS_FACTOR, 0.64);
    r.ROOT_SPREAD_ANGLE = real(bc, Otolvo::ROOT_SPREAD_ANGLE, 0.5759586531581287);
    r.ROOT_SEGMENTS = bc.GetLong(Otolvo::ROOT_SEGMENTS, 4);
    r.ROOT_BEND_X = real(bc, Otolvo::ROOT_BEND_X, 0.06981317007977318);
    r.ROOT_BEND_Z = real(bc, Otolvo::ROOT_BEND_Z, 0.06981317007977318);
    r.ROOT_GRAVITY = real(bc, Otolvo::ROOT_GRAVITY, 0.04);
    ROOT_JITTER = real(bc, Otolvo::ROOT_JITTER, 0);
    r.ROOT_BARE_LEVELS = bc.GetLong(Otolvo::ROOT_BARE_LEVELS, 0);
    r.ROOT_MAX_DEPTH = bc.GetLong(Otolvo::ROOT_MAX_DEPTH, 16);
    r.ROOT_MIN_RADIUS = real(bc, Otolvo::ROOT_MIN_RADIUS, 0);
    r.ROOT_CONTINUOUS = flag(bc, Otolvo::ROOT_CONTINUOUS, true);
    r.ROOT_OFFSET = real(bc, Otolvo::ROOT_OFFSET, 0);
    r.ROOT_ENABLE = flag(bc, Otolvo::ROOT_ENABLE, false);
    TREE_RND_LENGTH = real(bc, Otolvo::TREE_RND_LENGTH, 0);
    TREE_RND_ANGLE = real(bc, Otolvo::TREE_RND_ANGLE, 0);
    TREE_RND_TWIST = real(bc, Otolvo::TREE_RND_TWIST, 0);
    // The ids from TREE_RND_DROP to LEAF_RND_TWIST must stay consecutive, and TREE_LEAF_RND needs
    // a slot for each: the distance from the first id is the index, so an id put in between would
    // move those after it.
    for (LONG id = Otolvo::TREE_RND_DROP; id <= Otolvo::LEAF_RND_TWIST; ++id)
        TREE_LEAF_RND[id - Otolvo::TREE_RND_DROP] = real(bc, id, 0);
    ROOT_RND_LENGTH = real(bc, Otolvo::ROOT_RND_LENGTH, 0);
    ROOT_RND_ANGLE = real(bc, Otolvo::ROOT_RND_ANGLE, 0);
    ROOT_RND_TWIST = real(bc, Otolvo::ROOT_RND_TWIST, 0);
    ROOT_RND_DROP = real(bc, Otolvo::ROOT_RND_DROP, 0);

    clamp_length(r.ROOT_LENGTH);
    // The record holds the opposite sign of the container: the fallback 0.04 is stored as -0.04.
    // The flip works on the value just read, so repeated calls do not turn it back.
    r.ROOT_GRAVITY = -r.ROOT_GRAVITY;
    keep_segments_in_limits(r.ROOT_LEVELS, r.ROOT_SEGMENTS);
#endif
}
