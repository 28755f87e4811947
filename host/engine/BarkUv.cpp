/*
 * Walks each branch from base ring to tip, lowering v by each climb over the half circumference
 * there, then gives every point its ring's value.
 */
#include "host/engine/BarkUv.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace host::engine {

std::vector<double> WorldBarkV(std::span<const Point3> points, std::span<const TvPolygon> polygons)
{
    const BranchRings structure = FindBranchRings(points, polygons);
    std::vector<double> of_ring(structure.rings.size(), 1.0);
    for (const Branch& branch : structure.branches) {
        double v = 1.0;
        for (size_t k = 1; k < branch.rings.size(); ++k) {
            const Ring& lower = structure.rings[static_cast<size_t>(branch.rings[k - 1])];
            const Ring& upper = structure.rings[static_cast<size_t>(branch.rings[k])];
            const double half_circumference = std::numbers::pi * 0.5 * (lower.radius + upper.radius);
            // Between radii 2 and 1 the half circumference is about 4.71, so climbing 4.71 takes v
            // from 1 to 0. Two rings of radius 0 leave v unchanged instead of dividing by zero.
            if (half_circumference > 0) v -= (upper.along - lower.along) / half_circumference;
            of_ring[static_cast<size_t>(branch.rings[k])] = v;
        }
    }
    std::vector<double> v(points.size(), std::numeric_limits<double>::quiet_NaN());
    for (size_t i = 0; i < points.size(); ++i)
        if (const int32_t r = structure.ring_of_point[i]; r >= 0) v[i] = of_ring[static_cast<size_t>(r)];
    return v;
}

} // namespace host::engine
