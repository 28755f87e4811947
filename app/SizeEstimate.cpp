/*
 * Predicts the points, polygons and counting steps of a tree by following its recursion with
 * numbers alone, and searches for single parameter values that bring it within the limits.
 * EstimateSize reads the parameters through the lookup, fills one set of rules for the tree and,
 * when enabled, another for the roots, and adds up a Recursion run of each. LoweringsThatFit calls
 * EstimateSize again and again with a lookup that replaces one value.
 */
#include "app/SizeEstimate.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace tolvo_cli {

namespace {

// Held in doubles because the counts multiply at each branching and could outgrow an integer.
// `times` lets a subtree counted once stand for all its equal siblings.
struct Count {
    double points = 0, polygons = 0, leaf_points = 0, leaf_polygons = 0, visits = 0;

    void Add(const Count& c, double times)
    {
        points += c.points * times;
        polygons += c.polygons * times;
        leaf_points += c.leaf_points * times;
        leaf_polygons += c.leaf_polygons * times;
        visits += c.visits * times;
    }
};

// The taper table: the radius at the bottom of each segment index, falling linearly with the
// length climbed from `radius` to 0, with two zeros behind it.
std::vector<double> Taper(int levels, int segments, double length, double factor, double radius)
{
    // With 2 levels of 2 segments, length 2, factor 0.5 and radius 1, the segments are 1, 1, 0.5
    // and 0.5 long, 3 in total, and the table is 1, 0.667, 0.333, 0.167, 0, 0.
    double total = 0, seg = length / segments;
    for (int j = 0; j < levels; ++j, seg *= factor) total += seg * segments;
    std::vector<double> t;
    double acc = 0;
    seg = length / segments;
    for (int j = 0; j < levels; ++j, seg *= factor)
        for (int i = 0; i < segments; ++i, acc += seg) t.push_back(total > 0 ? radius - radius * (acc / total) : radius);
    t.push_back(0);
    t.push_back(0);
    return t;
}

// A branch keeps all its sides down to a quarter of the base radius, then loses them in
// proportion, but has at least 3. With 8 sides and base radius 10, a radius of 2.5 gives 8 and a
// radius of 1 gives 3.2, cut to 3. A base radius of 0 makes q infinite or NaN and ends at 3.
// Comparing q before the cast keeps the cast within int.
int ChildSides(double taper, double radius, int sides, double base_radius)
{
    const double q = taper * radius * sides * 4.0 / base_radius;
    if (!std::isfinite(q)) return 3;
    int m = q > sides ? sides : static_cast<int>(std::max(q, -1.0));
    return std::max(m, 3);
}

// One recursion, trunk and branches or roots; `roots` selects the rules that differ.
class Recursion {
public:
    struct Rules {
        bool roots = false;
        int levels = 0, segments = 1, branches = 0, max_depth = 0, bare_levels = 0, tree_sides = 3;
        bool continuous = true;
        double radius = 0, min_radius = 0, radius_factor = 1;
        std::vector<double> taper;
        // Leaves (trunk and branches only).
        int leaf_count = 0, leaf_segments = 0;
        double leaf_points = 0, leaf_polygons = 0;
    };

    // n_ is computed from r_, so r_ must stay declared before it.
    explicit Recursion(Rules rules) : r_(std::move(rules)), n_(r_.levels * r_.segments) {}

    // Counts segment s and everything that grows from it. s runs on through all levels, also into
    // child branches; `radius` is a factor on the taper table, 1 for the trunk, not a length.
    Count Make(int s, int depth, double radius, int sides)
    {
        Count c;
        if (s > n_ - 1) return c;
        if (r_.continuous && depth >= r_.max_depth) return c;
        // The count depends on these four values alone, as the rules are fixed for the object.
        // Equal siblings multiply the same factors and so meet at the same key; without the memo
        // the calls would double at each level end that branches.
        const auto key = std::make_tuple(s, depth, radius, sides);
        if (const auto found = memo_.find(key); found != memo_.end()) return found->second;

        const int S = r_.segments;
        const std::vector<double>& T = r_.taper;
        // With 4 segments a level, s = 3, 7, 11 end one. A continuous branch runs to the last
        // segment of all, any other is one level long.
        const bool ends_level = s % S == S - 1;
        const bool ends_branch = r_.continuous ? s == n_ - 1 : ends_level;
        // The first level of the roots adds no geometry, but its segments are still visited and
        // still branch.
        const bool emits = !r_.roots || s >= S;
        c.visits = 1;
        // The ring at the segment's start, judged by the radius one segment earlier. The trunk's
        // first ring counts however thin it is.
        if (emits && ((!r_.roots && s == 0) || T[static_cast<size_t>(std::max(s - 1, 0))] * radius >= r_.min_radius))
            c.points += sides;
        // One polygon per side. The ring at the far end belongs to the next segment, so only the
        // last segment of a branch adds it itself.
        if (emits && T[static_cast<size_t>(s)] * radius >= r_.min_radius) {
            c.polygons += sides;
            if (ends_branch) c.points += sides;
        }
        // With 12 segments and leaf_segments 3, segments 8 to 10 carry leaf_count leaves each and
        // segment 11, the tip, a single one.
        if (!r_.roots && r_.leaf_count > 0 && s >= n_ - r_.leaf_segments - 1) {
            const double leaves = s == n_ - 1 ? 1 : r_.leaf_count;
            c.visits += leaves;
            c.leaf_points += leaves * r_.leaf_points;
            c.leaf_polygons += leaves * r_.leaf_polygons;
        }
        if (r_.continuous || !ends_level) c.Add(Make(s + 1, depth, radius, sides), 1);
        // Bare levels hold back only the trunk of a continuous tree. The product is taken in long
        // long because both factors can be large.
        if (ends_level && !(r_.continuous && depth == 0 && s < static_cast<long long>(r_.bare_levels) * S) && r_.branches > 0) {
            c.visits += r_.branches;
            const double factor = r_.roots && s < S + 1 ? 1 : r_.radius_factor;
            // Uses the parent's radius, before the factor is applied, and the tree's full side
            // count, so reductions do not build up from one generation to the next.
            const int m = ChildSides(T[static_cast<size_t>(s)], radius, r_.tree_sides, r_.radius);
            c.Add(Make(s + 1, depth + 1, radius * factor, m), r_.branches);
        }
        memo_.emplace(key, c);
        return c;
    }

private:
    Rules r_;
    int n_;
    std::map<std::tuple<int, int, double, int>, Count> memo_;
};

// Clamps before the cast, since converting a double outside the range of int is undefined.
int Whole(const ParameterLookup& v, const char* name) { return static_cast<int>(std::clamp(v(name), -1e9, 1e9)); }

} // namespace

SizeEstimate EstimateSize(const ParameterLookup& v, double leaf_points, double leaf_polygons)
{
    SizeEstimate e;
    Recursion::Rules tree;
    tree.levels = Whole(v, "TREE_LEVELS");
    tree.segments = Whole(v, "TREE_SEGMENTS");
    if (tree.levels <= 0 || tree.segments <= 0) return e;
    tree.branches = Whole(v, "TREE_BRANCHES");
    tree.max_depth = Whole(v, "TREE_MAX_DEPTH");
    tree.bare_levels = Whole(v, "TREE_BARE_LEVELS");
    tree.tree_sides = std::clamp(Whole(v, "TREE_SIDES"), 3, 64);
    tree.continuous = v("TREE_CONTINUOUS") != 0;
    tree.radius = v("TREE_RADIUS");
    tree.min_radius = v("TREE_MIN_RADIUS");
    tree.radius_factor = v("TREE_RADIUS_FACTOR");
    tree.taper = Taper(tree.levels, tree.segments, v("TREE_LENGTH"), v("TREE_LENGTH_FACTOR"), tree.radius);
    tree.leaf_count = Whole(v, "LEAF_COUNT");
    tree.leaf_segments = Whole(v, "LEAF_SEGMENTS");
    tree.leaf_points = leaf_points;
    tree.leaf_polygons = leaf_polygons;
    Count total = Recursion(tree).Make(0, 0, 1.0, tree.tree_sides);
    // A tree without a leaf polygon answers nothing before its size matters.
    if (total.leaf_polygons == 0) return e;

    if (v("ROOT_ENABLE") != 0) {
        // The copy keeps tree_sides and the leaf fields; Make adds no leaves when `roots` is set.
        Recursion::Rules roots = tree;
        roots.roots = true;
        roots.levels = Whole(v, "ROOT_LEVELS");
        roots.segments = Whole(v, "ROOT_SEGMENTS");
        roots.branches = Whole(v, "ROOT_BRANCHES");
        roots.max_depth = Whole(v, "ROOT_MAX_DEPTH");
        roots.bare_levels = Whole(v, "ROOT_BARE_LEVELS");
        roots.continuous = v("ROOT_CONTINUOUS") != 0;
        roots.radius = v("ROOT_RADIUS");
        roots.min_radius = v("ROOT_MIN_RADIUS");
        roots.radius_factor = v("ROOT_RADIUS_FACTOR");
        if (roots.levels > 0 && roots.segments > 0) {
            roots.taper = Taper(roots.levels, roots.segments, v("ROOT_LENGTH"), v("ROOT_LENGTH_FACTOR"), roots.radius);
            total.Add(Recursion(roots).Make(0, 0, 1.0, tree.tree_sides), 1);
        }
    }
    e.points = total.points + total.leaf_points;
    e.polygons = total.polygons + total.leaf_polygons;
    e.visits = total.visits;
    return e;
}

std::vector<Lowering> LoweringsThatFit(const ParameterLookup& value, double leaf_points, double leaf_polygons,
                                       const std::vector<std::pair<std::string, long long>>& names)
{
    std::vector<Lowering> found;
    for (const auto& entry : names) {
        // Named copies, not structured bindings: clang (the fuzz build) lets no lambda capture those.
        const std::string& name = entry.first;
        const long long lowest = entry.second;
        const long long now = static_cast<long long>(value(name.c_str()));
        const auto fits = [&](long long candidate) {
            const ParameterLookup changed = [&](const char* asked) {
                return name == asked ? static_cast<double>(candidate) : value(asked);
            };
            const SizeEstimate e = EstimateSize(changed, leaf_points, leaf_polygons);
            // A value at which the tree makes nothing at all is no way out.
            return e.Fits() && e.polygons > 0;
        };
        // The lowest value may make nothing (0 levels): the search starts at the first that makes
        // a tree.
        long long low = lowest;
        // With a lowest value of 0 levels, which makes no tree, the search starts at 1.
        if (low < now && !fits(low)) ++low;
        if (now <= low || !fits(low)) continue;
        long long high = now; // fits(low), !fits(high) as far as the search knows
        // The bisection needs a value at the top that does not fit; if the present one does, there
        // is nothing to lower.
        if (fits(high)) continue;
        // Halves the gap while low fits and high does not, relying on size growing with the
        // parameter. From 1 and 8, with 5 the largest that fits, it tries 4, 6 and 5 and stops at
        // low = 5.
        while (high - low > 1) {
            const long long mid = low + (high - low) / 2;
            (fits(mid) ? low : high) = mid;
        }
        found.push_back({name, now, low});
    }
    // Sorts by the share that is kept: 40 to 30 (0.75) comes before 8 to 5 (0.625). Equal shares
    // stay in the order of `names`.
    std::stable_sort(found.begin(), found.end(), [](const Lowering& a, const Lowering& b) {
        return static_cast<double>(a.within) / static_cast<double>(a.now) >
               static_cast<double>(b.within) / static_cast<double>(b.now);
    });
    return found;
}

} // namespace tolvo_cli
