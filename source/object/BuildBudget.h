// The bounds of one build. The count pass checks them as it goes, so that no parameter set
// can exhaust the host's memory, push an index past 32 bits or keep the host waiting: a tree
// that passes them stops counting at once and the build fails like an allocation failure.
#ifndef TOLVO_BUILDBUDGET_H
#define TOLVO_BUILDBUDGET_H

// The bounds are powers of two: 2^25 for a build of the plug-in. A build made only to be fed
// arbitrary parameters by the hour (the fuzzing targets) defines a smaller exponent, so that
// every tree it may grow takes a moment rather than seconds and gigabytes.
#ifndef TOLVO_BUILD_BUDGET_LOG2
#define TOLVO_BUILD_BUDGET_LOG2 25
#endif

// Points, and polygons, of the wood and the leaves together: about 4.5 GiB of host arrays.
constexpr long long kMaxPoints = 1LL << TOLVO_BUILD_BUDGET_LOG2;
constexpr long long kMaxPolygons = 1LL << TOLVO_BUILD_BUDGET_LOG2;
// Segment calls, child slots and leaf slots the count pass may visit. A tree within the
// element bounds needs far fewer; only a recursion that emits almost nothing gets here.
constexpr long long kMaxVisits = 1LL << TOLVO_BUILD_BUDGET_LOG2;

struct CCountBudget {
    long long visits = 0;
    bool exceeded = false;

    void reset()
    {
        visits = 0;
        exceeded = false;
    }
    // One more step of the count pass; false once the build is over its bounds.
    bool visit();
    // Whether `points` and `polygons` more would still fit.
    bool fits(long long points, long long polygons);
};

#endif
