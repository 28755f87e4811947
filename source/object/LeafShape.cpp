// The leaf shape of a build: the first child when that is a polygon object, with its UVW tag
// or planar texture coordinates made for it, else the built-in quad; put into Blatt.
#include "LeafShape.h"

#include "ToFloat.h"
#include "Tolvo.h"

namespace {

PolygonObject* polygon_child(BaseObject* op)
{
    BaseObject* child = GetFirstChild(op);
    if (child == nullptr || GetTypeId(child) != TV_TYPE_POLYGON_OBJECT) return nullptr;
    return static_cast<PolygonObject*>(child);
}

BaseTag* first_uvw_tag(BaseObject* object)
{
    for (BaseTag* tag = object->GetFirstTag(); tag != nullptr; tag = GetNextTag(tag))
        if (GetTypeId(tag) == TV_TYPE_UVW_TAG) return tag;
    return nullptr;
}

bool names_own_points(const HostPolygon& p, int n_points)
{
    auto ok = [n_points](int32_t i) { return i >= 0 && i < n_points; };
    return ok(p.a) && ok(p.b) && ok(p.c) && ok(p.d);
}

// The built-in quad: upright in the x/y plane, 20 wide and 20 high, its bottom edge centred
// on the origin. False when it cannot be made.
bool use_builtin_quad(LeafShape& shape)
{
    Blatt.source = PolygonObject::Alloc(4, 1);
    if (Blatt.source == nullptr) return false;
    Blatt.n_source_points = 4;
    Blatt.n_source_polygons = 1;
    Blatt.source_points = GetWritablePoints(Blatt.source);
    Blatt.source_polygons = GetWritablePolygons(Blatt.source);
    Blatt.source_points[0] = Vector{10, 0, 0};
    Blatt.source_points[1] = Vector{-10, 0, 0};
    Blatt.source_points[2] = Vector{-10, 20, 0};
    Blatt.source_points[3] = Vector{10, 20, 0};
    Blatt.source_polygons[0] = HostPolygon{0, 1, 2, 3};
    UVWTag* tag = UVWTag::Alloc(1);
    shape.own_uvw_tag = tag;
    Blatt.source_uvw_tag = tag;
    if (tag != nullptr) SetUVWFace(GetUVWData(tag), 0, UVWQuad{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}});
    return true;
}

// Texture coordinates projected along z onto the x/y extent of the shape: u grows with x from
// 0 to 1, v falls with y from 1 to 0. A shape without extent keeps the tag as it was made.
void planar_uvs(BaseTag* tag)
{
    const int n = Blatt.n_source_points;
    const Vector* p = Blatt.source_points;
    if (n < 2) return;
    float bmin_x = to_float(p[0].x), bmin_y = to_float(p[0].y);
    float bmax_x = bmin_x, bmax_y = bmin_y;
    for (int i = 1; i < n; ++i) {
        if (bmin_x > p[i].x) bmin_x = to_float(p[i].x);
        if (bmin_y > p[i].y) bmin_y = to_float(p[i].y);
        if (p[i].x > bmax_x) bmax_x = to_float(p[i].x);
        if (p[i].y > bmax_y) bmax_y = to_float(p[i].y);
    }
    if (bmax_x == bmin_x || bmax_y == bmin_y) return;
    const float dx = bmax_x - bmin_x;
    const float dy = bmax_y - bmin_y;
    const UVWHandle uvw = GetUVWData(tag);
    for (int i = 0; i < Blatt.n_source_polygons; ++i) {
        const HostPolygon& poly = Blatt.source_polygons[i];
        const Vector ecke[4] = {p[poly.a], p[poly.b], p[poly.c], p[poly.d]};
        Vector corner[4];
        for (int j = 0; j < 4; ++j) {
#if TOLVO_EDITION == 120
            const float u = (ecke[j].x - bmin_x) * (1.0f / dx);
            const float v = (ecke[j].y - bmin_y) * (1.0f / dy);
#else
            const float u = to_float((ecke[j].x - bmin_x) / dx);
            const float v = to_float((ecke[j].y - bmin_y) / dy);
#endif
            corner[j] = Vector{u, static_cast<Real>(1) - static_cast<Real>(v), 0};
        }
        SetUVWFace(uvw, i, UVWQuad{corner[0], corner[1], corner[2], corner[3]});
    }
}

// The child's polygons that name only points it has, in a polygon object of our own. A shape
// that names points it does not have would make every leaf read and write out of bounds;
// its other polygons are used as they are, each with its own texture coordinates.
bool keep_sound_polygons(LeafShape& shape, BaseTag* child_uvw)
{
    int kept = 0;
    for (int i = 0; i < Blatt.n_source_polygons; ++i)
        if (names_own_points(Blatt.source_polygons[i], Blatt.n_source_points)) ++kept;
    if (kept == Blatt.n_source_polygons) return true;

    Blatt.source = PolygonObject::Alloc(0, kept);
    if (Blatt.source == nullptr) return false;
    HostPolygon* polygons = GetWritablePolygons(Blatt.source);
    UVWTag* tag = child_uvw != nullptr ? UVWTag::Alloc(kept) : nullptr;
    const UVWHandle from = child_uvw != nullptr ? GetUVWData(child_uvw) : nullptr;
    const UVWHandle to = tag != nullptr ? GetUVWData(tag) : nullptr;
    int k = 0;
    for (int i = 0; i < Blatt.n_source_polygons; ++i) {
        if (!names_own_points(Blatt.source_polygons[i], Blatt.n_source_points)) continue;
        polygons[k] = Blatt.source_polygons[i];
        if (to != nullptr) {
            UVWQuad u;
            GetUVWFace(from, i, &u);
            SetUVWFace(to, k, u);
        }
        ++k;
    }
    Blatt.source_polygons = polygons;
    Blatt.n_source_polygons = kept;
    if (child_uvw != nullptr) {
        shape.own_uvw_tag = tag;
        Blatt.source_uvw_tag = tag;
    }
    return true;
}

} // namespace

bool prepare_leaf_shape(BaseObject* op, LeafShape& shape)
{
    Blatt.source = nullptr;
    Blatt.source_points = nullptr;
    Blatt.source_polygons = nullptr;
    Blatt.source_uvw_tag = nullptr;
    PolygonObject* child = polygon_child(op);
    if (child == nullptr) return use_builtin_quad(shape);

    Blatt.n_source_points = CountPoints(child);
    Blatt.n_source_polygons = CountPolygons(child);
    Blatt.source_points = GetWritablePoints(child);
    Blatt.source_polygons = GetWritablePolygons(child);
    BaseTag* child_uvw = first_uvw_tag(child);
    Blatt.source_uvw_tag = child_uvw;
    if (!keep_sound_polygons(shape, child_uvw)) return false;

    if (child_uvw == nullptr) {
        UVWTag* tag = UVWTag::Alloc(Blatt.n_source_polygons);
        shape.own_uvw_tag = tag;
        Blatt.source_uvw_tag = tag;
        if (tag != nullptr) planar_uvs(tag);
    }
    return true;
}

void LeafShape::release()
{
    if (Blatt.source != nullptr) FreeObject(Blatt.source);
    Blatt.source = nullptr;
    if (own_uvw_tag != nullptr) FreeTag(own_uvw_tag);
    own_uvw_tag = nullptr;
}
