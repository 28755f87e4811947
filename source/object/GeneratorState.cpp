// The generator's process-wide state: constructed at load, kept until unload.
#include "Tolvo.h"

// Keeps the generator's shared state and the budget that bounds a build: once visit or fits finds
// a limit passed, exceeded stays set and both keep refusing.
TolvoState State;

namespace {

long long total_points()
{
    // The cast comes before the addition, so the sum is formed in long long.
    long long n = static_cast<long long>(Tolvo.n_points) + Blatt.n_points;
#if TOLVO_EDITION != 120
    n += TolvoRoots.n_points;
#endif
    return n;
}

long long total_polygons()
{
    long long n = static_cast<long long>(Tolvo.n_polygons) + Blatt.n_polygons;
#if TOLVO_EDITION != 120
    n += TolvoRoots.n_polygons;
#endif
    return n;
}

} // namespace

bool CCountBudget::visit()
{
    if (!exceeded && (++visits > kMaxVisits || total_points() > kMaxPoints || total_polygons() > kMaxPolygons)) exceeded = true;
    return !exceeded;
}

bool CCountBudget::fits(long long points, long long polygons)
{
    if (!exceeded && (total_points() + points > kMaxPoints || total_polygons() + polygons > kMaxPolygons)) exceeded = true;
    return !exceeded;
}
