// How large a tree the parameters ask for, counted here by the rules of the generator's count
// pass: for telling a user, when the generator refuses a tree as too large, how far over its
// limit the request is and which parameters bring it back within.
//
// The count follows the branch, root and leaf recursions segment by segment, with the taper
// and the side counts they use, but in double precision and without dropout: with a dropout
// (the RND_DROP parameters) above 0 it is an upper bound, else it matches the generator's
// count except where a radius falls within rounding of a minimum radius.
#ifndef TOLVO_APP_SIZEESTIMATE_H
#define TOLVO_APP_SIZEESTIMATE_H

#include <functional>
#include <string>
#include <vector>

namespace tolvo_cli {

// The generator's bounds, per build: points and polygons of the wood and the leaves together,
// and steps of its count pass (segments, child slots and leaf slots visited); 2^25 each, less
// in a build that defines a smaller exponent for the plug-in (the fuzzing targets).
#ifndef TOLVO_BUILD_BUDGET_LOG2
#define TOLVO_BUILD_BUDGET_LOG2 25
#endif
constexpr double kBuildLimit = static_cast<double>(1LL << TOLVO_BUILD_BUDGET_LOG2);

struct SizeEstimate {
    double points = 0; // wood, roots and leaves
    double polygons = 0;
    double visits = 0; // steps of the count pass

    bool Fits() const { return points <= kBuildLimit && polygons <= kBuildLimit && visits <= kBuildLimit; }
};

// A parameter's value by name, as the build reads it (the object's value, else the fallback);
// 0 for a name the edition lacks.
using ParameterLookup = std::function<double(const char* name)>;

// `leaf_points` and `leaf_polygons`: the leaf shape's (4 and 1 for the built-in quad).
SizeEstimate EstimateSize(const ParameterLookup& value, double leaf_points, double leaf_polygons);

struct Lowering {
    std::string name;
    long long now = 0;
    long long within = 0; // the largest value that fits, the others as they are
};

// For every whole-number parameter in `names` that alone can bring the tree within the
// bounds: the largest value that does. Ordered by how little of the parameter must go, the
// least first.
std::vector<Lowering> LoweringsThatFit(const ParameterLookup& value, double leaf_points, double leaf_polygons,
                                       const std::vector<std::pair<std::string, long long>>& names);

} // namespace tolvo_cli

#endif
