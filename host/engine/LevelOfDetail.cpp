/*
 * Derives a reduced copy of a part, by simplifying triangles for wood and by dropping whole cards
 * for leaves. Both paths copy the part, empty the arrays that run parallel to its polygons and
 * refill them together, so the name, selections and phong settings carry over. Points keep their
 * original indices until Compacted drops the unused ones at the end, which also keeps wind data
 * matched to its points.
 */
#include "host/engine/LevelOfDetail.h"

#include <cstring>
#include <map>

#include "host/engine/LeafThinning.h"
#include "host/engine/WoodSimplify.h"

namespace host::engine {

PartMesh CoarserWood(const PartMesh& part, double share)
{
    PartMesh out = part;
    out.polygons.clear();
    out.uvw.clear();
    out.selection_of_polygon.clear();
    // Starting at -1 gives the polygons in no selection a pass of their own. The output is ordered
    // by selection, not by the input's polygon order.
    for (int32_t selection = -1; selection < static_cast<int32_t>(part.selections.size()); ++selection) {
        // A vertex for each point and texture coordinate the selection's corners hold: where
        // they part, meshoptimizer sees a seam and keeps it.
        std::map<std::tuple<int32_t, double, double>, uint32_t> vertex_of;
        std::vector<int32_t> point_of;
        std::vector<TvVector> uv_of;
        std::vector<float> positions;
        std::vector<uint32_t> indices;
        auto vertex = [&](int32_t point, const TvVector& uv) {
            const auto key = std::make_tuple(point, part.has_uv ? double(uv.x) : 0.0, part.has_uv ? double(uv.y) : 0.0);
            const auto [it, added] = vertex_of.try_emplace(key, static_cast<uint32_t>(point_of.size()));
            if (added) {
                point_of.push_back(point);
                uv_of.push_back(uv);
                // The floats only feed the simplifier; the result refers to points by index, so
                // those that stay keep their double coordinates.
                for (double c : part.points[static_cast<size_t>(point)]) positions.push_back(static_cast<float>(c));
            }
            return it->second;
        };
        for (size_t i = 0; i < part.polygons.size(); ++i) {
            if (part.selection_of_polygon[i] != selection) continue;
            const TvPolygon& p = part.polygons[i];
            const TvUVWQuad uv = part.has_uv ? part.uvw[i] : TvUVWQuad{};
            const uint32_t a = vertex(p.a, uv.a), b = vertex(p.b, uv.b), c = vertex(p.c, uv.c);
            indices.insert(indices.end(), {a, b, c});
            if (p.c != p.d) indices.insert(indices.end(), {a, c, vertex(p.d, uv.d)});
        }
        if (indices.empty()) continue;
        const std::vector<uint32_t> coarse = SimplifyTriangles(positions, indices, share);
        for (size_t t = 0; t + 2 < coarse.size(); t += 3) {
            const uint32_t a = coarse[t], b = coarse[t + 1], c = coarse[t + 2];
            // The simplifier's indices count this pass's vertices, so point_of leads back to the
            // part's points. The repeated third corner marks a triangle.
            out.polygons.push_back({point_of[a], point_of[b], point_of[c], point_of[c]});
            if (part.has_uv) out.uvw.push_back({uv_of[a], uv_of[b], uv_of[c], uv_of[c]});
            out.selection_of_polygon.push_back(selection);
        }
    }
    return Compacted(out);
}

PartMesh ThinnerLeaves(const PartMesh& part, double share)
{
    const ThinnedLeaves thin = ThinLeaves(part.points, part.polygons, share);
    PartMesh out = part;
    // These are all the points, those of dropped cards included, so the old polygon indices still
    // fit.
    out.points = thin.points;
    out.polygons.clear();
    out.uvw.clear();
    out.selection_of_polygon.clear();
    for (int32_t i : thin.polygons) {
        out.polygons.push_back(part.polygons[static_cast<size_t>(i)]);
        if (part.has_uv) out.uvw.push_back(part.uvw[static_cast<size_t>(i)]);
        out.selection_of_polygon.push_back(part.selection_of_polygon[static_cast<size_t>(i)]);
    }
    return Compacted(out);
}

} // namespace host::engine
