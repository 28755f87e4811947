// The build driver: base ring and taper tables, the count pass, the allocation of the two
// meshes exactly to size, the fill pass, the bounding box and the phong shading.
#include <climits>
#include <cstring>

#include "Segment.h"
#include "Tolvo.h"
#include "Trig.h"

namespace {

// taper[k]: the radius at the bottom of segment index k, falling linearly with the length
// climbed from R at the base to 0 at the tip; the two entries after the last index are 0.
// Without segment indices (no levels, or segments of 0 or fewer) only those two are written.
// climb[k], when asked for: that length climbed, up to climb[N] at the tip.
void fill_taper(float* taper, float* climb, int L, int S, float H, float f, float R)
{
    if (L <= 0 || S <= 0) {
        taper[0] = taper[1] = 0.0f;
        if (climb != nullptr) climb[0] = climb[1] = 0.0f;
        return;
    }
    float seg = H / static_cast<float>(S);
    float total = 0.0f;
    for (int j = 0; j < L; ++j) {
        for (int i = 0; i < S; ++i) total = total + seg;
        seg = seg * f;
    }
    seg = H / static_cast<float>(S);
    float acc = 0.0f;
    int k = 0;
    for (int j = 0; j < L; ++j) {
        for (int i = 0; i < S; ++i) {
            taper[k] = R - R * (acc / total);
            if (climb != nullptr) climb[k] = acc;
            acc = acc + seg;
            ++k;
        }
        seg = seg * f;
    }
    taper[k] = 0.0f;
    taper[k + 1] = 0.0f;
    if (climb != nullptr) climb[k] = climb[k + 1] = acc;
}

// Whether levels x segments lies within the taper table, with levels not negative. Segments
// of 0 or fewer give no segment index at all (the recursion returns at its first call), as
// long as N - 1 keeps within 32 bits.
bool segments_in_limits(int levels, int segments)
{
    const long long N = static_cast<long long>(levels) * segments;
    return levels >= 0 && N >= -INT_MAX && N <= kMaxSegmentIndices;
}

bool records_in_limits()
{
    if (Tolvo.TREE_SIDES < 0 || Tolvo.TREE_SIDES > kMaxSides) return false;
    if (!segments_in_limits(Tolvo.TREE_LEVELS, Tolvo.TREE_SEGMENTS)) return false;
#if TOLVO_EDITION != 120
    if (roots_enabled() && !segments_in_limits(TolvoRoots.ROOT_LEVELS, TolvoRoots.ROOT_SEGMENTS)) return false;
#endif
    return true;
}

// Both recursions from the start, the trunk first: the roots take the tree's sides and the
// trunk's base ring, which the trunk's first segment only reads.
template <Pass pass>
void grow(const BuildStart& start)
{
    CVector* const ring = const_cast<CVector*>(start.Point);
    Tolvo.make<pass>(start.StartMatrix, start.StartPos, Tolvo.TREE_LENGTH, 1.0f, Tolvo.TREE_SIDES, 0, ring, 0, 0, nullptr);
#if TOLVO_EDITION != 120
    if (roots_enabled())
        TolvoRoots.make<pass>(start.StartMatrix, start.StartPos, TolvoRoots.ROOT_LENGTH, 1.0f, Tolvo.TREE_SIDES, 0, ring, 0, 0);
#endif
}

void reset_counters()
{
    Tolvo.n_points = Tolvo.n_polygons = 0;
    Blatt.n_points = Blatt.n_polygons = 0;
#if TOLVO_EDITION != 120
    TolvoRoots.n_points = TolvoRoots.n_polygons = 0;
#endif
}

void extend_box(const Vector* points, int count)
{
    Vector& lo = Tolvo.bbox_min;
    Vector& hi = Tolvo.bbox_max;
    for (int i = 0; i < count; ++i) {
        const Vector& p = points[i];
        if (lo.x > p.x) lo.x = p.x;
        if (lo.y > p.y) lo.y = p.y;
        if (lo.z > p.z) lo.z = p.z;
        if (p.x > hi.x) hi.x = p.x;
        if (p.y > hi.y) hi.y = p.y;
        if (p.z > hi.z) hi.z = p.z;
    }
}

// The polygon-selection tag `name` on `mesh`, or null.
BaseSelect* make_selection(PolygonObject* mesh, const char* name)
{
    BaseTag* tag = mesh->MakeTag(TV_TYPE_POLYGON_SELECTION_TAG, nullptr);
    if (tag == nullptr) return nullptr;
    SetObjectName(tag, String(name));
    return static_cast<SelectionTag*>(static_cast<VariableTag*>(tag))->GetBaseSelect();
}

// Both meshes null; frees only what this build made.
void fail(PolygonObject* wood, PolygonObject* leaves)
{
    if (wood != nullptr) FreeObject(wood);
    if (leaves != nullptr) FreeObject(leaves);
    Tolvo.mesh = nullptr;
    Blatt.mesh = nullptr;
}

// The two meshes with their tags and arrays, exactly to the counted sizes. A missing tag or
// array fails the build like a missing object: the fill pass writes into every one of them.
bool make_meshes(int Pw, int Qw, int Pl, int Ql)
{
    Blatt.mesh = nullptr;
    Tolvo.mesh = PolygonObject::Alloc(Pw, Qw);
    if (Tolvo.mesh != nullptr) Tolvo.uvw_tag = Tolvo.mesh->MakeVariableTag(TV_TYPE_UVW_TAG, Qw, nullptr);
    if (Ql != 0) {
        Blatt.mesh = PolygonObject::Alloc(Pl, Ql);
        if (Blatt.mesh != nullptr) Blatt.uvw_tag = Blatt.mesh->MakeVariableTag(TV_TYPE_UVW_TAG, Ql, nullptr);
    }
    if (Tolvo.mesh == nullptr || Blatt.mesh == nullptr || Tolvo.uvw_tag == nullptr || Blatt.uvw_tag == nullptr) return false;

    Blatt.selection = make_selection(Blatt.mesh, "leafs");
    Tolvo.selection = make_selection(Tolvo.mesh, "tree");
    if (Blatt.selection == nullptr || Tolvo.selection == nullptr) return false;

    Tolvo.points = GetWritablePoints(Tolvo.mesh);
    Tolvo.polygons = GetWritablePolygons(Tolvo.mesh);
    Blatt.points = GetWritablePoints(Blatt.mesh);
    Blatt.polygons = GetWritablePolygons(Blatt.mesh);
    return !((Pw != 0 && Tolvo.points == nullptr) || (Qw != 0 && Tolvo.polygons == nullptr) ||
             (Pl != 0 && Blatt.points == nullptr) || Blatt.polygons == nullptr);
}

// The phong angle of both meshes: 80 degrees.
#if TOLVO_EDITION == 120
constexpr Real kPhongAngle = 1.3962634f;
#else
constexpr Real kPhongAngle = 1.3962634015954636;
#endif

} // namespace

void preset_box()
{
    Tolvo.bbox_min = Vector{kStartBox, kStartBox, kStartBox};
    Tolvo.bbox_max = Vector{-kStartBox, -kStartBox, -kStartBox};
}

bool prepare_build(BuildStart& start)
{
    if (!records_in_limits()) return false;
    ring_points(start.Point, Tolvo.TREE_SIDES, Tolvo.TREE_RADIUS, 1.0f, 0.0f, 0.0f, 0.0f, start.StartMatrix, start.StartPos);
    fill_taper(Tolvo.taper, Tolvo.climb, Tolvo.TREE_LEVELS, Tolvo.TREE_SEGMENTS, Tolvo.TREE_LENGTH, Tolvo.TREE_LENGTH_FACTOR,
               Tolvo.TREE_RADIUS);
#if TOLVO_EDITION != 120
    if (roots_enabled())
        fill_taper(TolvoRoots.taper, nullptr, TolvoRoots.ROOT_LEVELS, TolvoRoots.ROOT_SEGMENTS, TolvoRoots.ROOT_LENGTH,
                   TolvoRoots.ROOT_LENGTH_FACTOR, TolvoRoots.ROOT_RADIUS);
#endif
    return true;
}

bool count_pass(const BuildStart& start)
{
    reset_counters();
    CountBudget.reset();
    grow<Pass::Count>(start);
    return !CountBudget.exceeded && CountBudget.fits(0, 0);
}

void fill_pass(const BuildStart& start)
{
    reset_counters();
    grow<Pass::Fill>(start);
}

void GenerateTolvo()
{
    // Refused before anything is made: objects of an earlier build stay untouched.
    BuildStart start;
    if (!prepare_build(start)) return fail(nullptr, nullptr);
    if (!count_pass(start)) return fail(nullptr, nullptr);
    if (!make_meshes(wood_points(), wood_polygons(), Blatt.n_points, Blatt.n_polygons)) return fail(Tolvo.mesh, Blatt.mesh);
    fill_pass(start);

    const int wood = wood_points();
    if (wood != 0) {
        Tolvo.bbox_min = Tolvo.bbox_max = Tolvo.points[0];
        extend_box(Tolvo.points + 1, wood - 1);
        if (Tolvo.TREE_SHOW_LEAVES) extend_box(Blatt.points, Blatt.n_points);
    }
    Tolvo.mesh->SetPhong(true, true, kPhongAngle);
    Blatt.mesh->SetPhong(true, true, kPhongAngle);
}
