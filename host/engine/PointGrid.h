// A uniform grid over a set of points, for the two questions the engine's derivations ask:
// which points lie within a small distance of a place, and which point lies nearest to it.
#ifndef TOLVO_HOST_ENGINE_POINTGRID_H
#define TOLVO_HOST_ENGINE_POINTGRID_H

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace host::engine {

using Point3 = std::array<double, 3>;

double Distance(const Point3& a, const Point3& b);

class PointGrid {
public:
    // `cell` is the edge of a grid cell (made positive if it is not); the points are copied.
    PointGrid(std::span<const Point3> points, double cell);

    // Every point within `radius` of `q`, in ascending order.
    std::vector<int32_t> Within(const Point3& q, double radius) const;
    // The nearest point to `q`, or -1 when the grid holds none.
    int32_t Nearest(const Point3& q) const;

private:
    using Cell = std::array<int64_t, 3>;
    struct CellHash {
        size_t operator()(const Cell& c) const;
    };
    Cell CellOf(const Point3& p) const;

    std::vector<Point3> points_;
    double cell_;
    std::unordered_map<Cell, std::vector<int32_t>, CellHash> cells_;
    Cell lo_{}, hi_{}; // the occupied cells' bounds
};

} // namespace host::engine

#endif
