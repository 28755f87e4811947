// The leaf cards of a leaves mesh: its connected pieces (polygons sharing points), each one
// copy of the leaf shape when the shape is in one piece.
#ifndef TOLVO_HOST_ENGINE_LEAFCARDS_H
#define TOLVO_HOST_ENGINE_LEAFCARDS_H

#include <cstdint>
#include <span>
#include <vector>

#include "host/engine/PointGrid.h"
#include "sdk/tolvo_host_api.h"

namespace host::engine {

struct LeafCards {
    std::vector<int32_t> card_of_polygon; // -1 for a polygon naming a point the mesh lacks
    std::vector<int32_t> card_of_point;   // -1 for a point on no polygon
    std::vector<Point3> centres;          // per card: the mean of its points
    std::vector<double> areas;            // per card: the area of its polygons
    // Per card, its points: point_list[first_point[c] .. first_point[c + 1]).
    std::vector<int32_t> first_point;
    std::vector<int32_t> point_list;

    template <typename F>
    void ForEachPoint(int32_t card, F&& f) const
    {
        for (int32_t k = first_point[static_cast<size_t>(card)]; k < first_point[static_cast<size_t>(card) + 1]; ++k)
            f(point_list[static_cast<size_t>(k)]);
    }
};

// Cards are numbered in the order of their first point.
LeafCards FindLeafCards(std::span<const Point3> points, std::span<const TvPolygon> polygons);

// The area of polygon (a, b, c, d), a triangle when c == d, as its two triangles (a, b, c)
// and (a, c, d) make it.
double PolygonArea(std::span<const Point3> points, const TvPolygon& polygon);

} // namespace host::engine

#endif
