#include "host/engine/PointGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace host::engine {

double Distance(const Point3& a, const Point3& b)
{
    const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

size_t PointGrid::CellHash::operator()(const Cell& c) const
{
    uint64_t h = 1469598103934665603ull;
    for (int64_t v : c) h = (h ^ static_cast<uint64_t>(v)) * 1099511628211ull;
    return static_cast<size_t>(h);
}

PointGrid::Cell PointGrid::CellOf(const Point3& p) const
{
    Cell c{};
    for (size_t k = 0; k < 3; ++k) {
        const double v = std::floor(p[k] / cell_);
        // Far-off or broken coordinates land in the outermost cells rather than overflowing.
        c[k] = std::isfinite(v) ? static_cast<int64_t>(std::clamp(v, -1e15, 1e15)) : 0;
    }
    return c;
}

PointGrid::PointGrid(std::span<const Point3> points, double cell)
    : points_(points.begin(), points.end()), cell_(cell > 0 && std::isfinite(cell) ? cell : 1.0)
{
    bool first = true;
    for (size_t i = 0; i < points_.size(); ++i) {
        const Cell c = CellOf(points_[i]);
        cells_[c].push_back(static_cast<int32_t>(i));
        for (size_t k = 0; k < 3; ++k) {
            lo_[k] = first ? c[k] : std::min(lo_[k], c[k]);
            hi_[k] = first ? c[k] : std::max(hi_[k], c[k]);
        }
        first = false;
    }
}

std::vector<int32_t> PointGrid::Within(const Point3& q, double radius) const
{
    std::vector<int32_t> found;
    const Cell c = CellOf(q);
    // A radius of more cells than are occupied (or of no finite number of them) is answered by
    // looking at every point: the same points, in time bounded by their number.
    const double span = std::ceil(radius / cell_);
    if (!(span <= 1e5) || std::pow(2 * span + 1, 3) > static_cast<double>(cells_.size())) {
        for (size_t i = 0; i < points_.size(); ++i)
            if (Distance(points_[i], q) <= radius) found.push_back(static_cast<int32_t>(i));
        return found;
    }
    const auto reach = static_cast<int64_t>(span);
    for (int64_t dx = -reach; dx <= reach; ++dx)
        for (int64_t dy = -reach; dy <= reach; ++dy)
            for (int64_t dz = -reach; dz <= reach; ++dz) {
                const auto it = cells_.find(Cell{c[0] + dx, c[1] + dy, c[2] + dz});
                if (it == cells_.end()) continue;
                for (int32_t i : it->second)
                    if (Distance(points_[static_cast<size_t>(i)], q) <= radius) found.push_back(i);
            }
    std::sort(found.begin(), found.end());
    return found;
}

int32_t PointGrid::Nearest(const Point3& q) const
{
    if (points_.empty()) return -1;
    const Cell c = CellOf(q);
    int32_t best = -1;
    double best_distance = std::numeric_limits<double>::infinity();
    auto consider = [&](int32_t i) {
        const double d = Distance(points_[static_cast<size_t>(i)], q);
        if (d < best_distance || (d == best_distance && i < best)) {
            best_distance = d;
            best = i;
        }
    };
    // Shells of cells around q's cell, until the next shell lies farther than the best point
    // found or beyond every occupied cell. Only a shell's surface is visited. A point far from
    // every other (a huge leaf's tip, seen from the wood's grid) would need more shells than
    // there are occupied cells: then every point is looked at, which finds the same point.
    int64_t reach = 0;
    for (size_t k = 0; k < 3; ++k) reach = std::max({reach, std::abs(c[k] - lo_[k]), std::abs(c[k] - hi_[k])});
    size_t visited = 0;
    for (int64_t shell = 0; shell <= reach; ++shell) {
        if (best >= 0 && static_cast<double>(shell - 1) * cell_ > best_distance) break;
        if (visited > cells_.size() + 64) {
            for (size_t i = 0; i < points_.size(); ++i) consider(static_cast<int32_t>(i));
            return best;
        }
        for (int64_t dx = -shell; dx <= shell; ++dx)
            for (int64_t dy = -shell; dy <= shell; ++dy) {
                const bool side = std::abs(dx) == shell || std::abs(dy) == shell;
                const int64_t step = side ? 1 : std::max<int64_t>(1, 2 * shell);
                for (int64_t dz = -shell; dz <= shell; dz += step) {
                    ++visited;
                    const auto it = cells_.find(Cell{c[0] + dx, c[1] + dy, c[2] + dz});
                    if (it == cells_.end()) continue;
                    for (int32_t i : it->second) consider(i);
                }
            }
    }
    return best;
}

} // namespace host::engine
