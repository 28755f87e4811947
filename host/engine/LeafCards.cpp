/*
 * Groups a mesh's polygons into connected pieces with a union-find over its points, then gathers
 * each piece's centre, area and point list. The passes build on one another: all joins must be
 * done before the sets are numbered, and the numbering before anything is summed per card. A
 * polygon with an index out of range is skipped in both polygon passes, so it neither links points
 * nor adds area.
 */
#include "host/engine/LeafCards.h"

#include <cmath>

#include "host/engine/UnionFind.h"
#include "host/engine/ZeroArea.h"

namespace host::engine {

double PolygonArea(std::span<const Point3> points, const TvPolygon& p)
{
    const auto& a = points[static_cast<size_t>(p.a)];
    const auto& c = points[static_cast<size_t>(p.c)];
    double area = TriangleArea(a, points[static_cast<size_t>(p.b)], c);
    if (p.c != p.d) area += TriangleArea(a, c, points[static_cast<size_t>(p.d)]);
    return area;
}

LeafCards FindLeafCards(std::span<const Point3> points, std::span<const TvPolygon> polygons)
{
    LeafCards out;
    auto valid = [&](const TvPolygon& p) { return NamesOnlyPoints(p, points.size()); };
    UnionFind sets(points.size());
    std::vector<bool> used(points.size(), false);
    for (const TvPolygon& p : polygons) {
        if (!valid(p)) continue;
        for (int32_t i : {p.a, p.b, p.c, p.d}) {
            used[static_cast<size_t>(i)] = true;
            // Joining each corner to a puts all four in one set, and a point shared with another
            // polygon links the two sets.
            sets.Join(p.a, i);
        }
    }

    size_t card_count = 0;
    out.card_of_point = sets.Numbers(used, &card_count);
    out.centres.assign(card_count, Point3{0, 0, 0});
    std::vector<int32_t> counts(card_count, 0);
    for (size_t i = 0; i < points.size(); ++i) {
        const int32_t card = out.card_of_point[i];
        if (card < 0) continue;
        for (size_t k = 0; k < 3; ++k) out.centres[static_cast<size_t>(card)][k] += points[i][k];
        ++counts[static_cast<size_t>(card)];
    }
    out.first_point.assign(out.centres.size() + 1, 0);
    for (size_t c = 0; c < out.centres.size(); ++c) {
        for (double& v : out.centres[c]) v /= static_cast<double>(counts[c]);
        // Running totals: counts of 4 and 3 give 0, 4, 7, so card 1 owns entries 4 to 6.
        out.first_point[c + 1] = out.first_point[c] + counts[c];
    }
    out.point_list.resize(static_cast<size_t>(out.first_point.back()));
    // One write position per card, starting at the card's first entry; points are visited in
    // ascending order, so each card's list is ascending too.
    std::vector<int32_t> fill(out.first_point.begin(), out.first_point.end() - 1);
    for (size_t i = 0; i < points.size(); ++i)
        if (const int32_t c = out.card_of_point[i]; c >= 0)
            out.point_list[static_cast<size_t>(fill[static_cast<size_t>(c)]++)] = static_cast<int32_t>(i);

    out.areas.assign(out.centres.size(), 0.0);
    out.card_of_polygon.assign(polygons.size(), -1);
    for (size_t i = 0; i < polygons.size(); ++i) {
        if (!valid(polygons[i])) continue;
        const int32_t c = out.card_of_point[static_cast<size_t>(polygons[i].a)];
        out.card_of_polygon[i] = c;
        out.areas[static_cast<size_t>(c)] += PolygonArea(points, polygons[i]);
    }
    return out;
}

} // namespace host::engine
