/*
 * Copies the part and refills its per-polygon lists in step, so that polygon, coordinates and
 * selection keep the same index; all points stay, so the corner indices still hold.
 */
#include "host/engine/CleanTriangles.h"

#include "host/engine/ZeroArea.h"

namespace host::engine {

PartMesh WithoutZeroArea(const PartMesh& part, size_t* left_out, double scale)
{
    PartMesh out = part;
    out.polygons.clear();
    out.uvw.clear();
    out.selection_of_polygon.clear();
    for (size_t i = 0; i < part.polygons.size(); ++i) {
        const TvPolygon& p = part.polygons[i];
        const uint8_t mask = TrianglesWithArea(part.points, p, scale);
        const bool quad = p.c != p.d;
        TvPolygon kept = p;
        TvUVWQuad uv = part.has_uv ? part.uvw[i] : TvUVWQuad{};
        if (quad && mask == kFirstTriangle) {
            kept = {p.a, p.b, p.c, p.c};
            uv.d = uv.c;
        } else if (quad && mask == kSecondTriangle) {
            // A triangle repeats its third corner as d, so a, c, d move down one place and their
            // coordinates with them.
            kept = {p.a, p.c, p.d, p.d};
            uv = {uv.a, uv.c, uv.d, uv.d};
        }
        *left_out += (quad ? 2u : 1u) - CountTriangles(std::span<const uint8_t>(&mask, 1));
        // Already counted above: a dropped quad adds 2 to `left_out`, a halved one 1.
        if (mask == 0) continue;
        out.polygons.push_back(kept);
        if (part.has_uv) out.uvw.push_back(uv);
        out.selection_of_polygon.push_back(part.selection_of_polygon[i]);
    }
    return out;
}

} // namespace host::engine
