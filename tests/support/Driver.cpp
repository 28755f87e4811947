#include "Driver.h"

#include "BuildBudget.h"
#include "CTolvoPlugin.h"
#include "InProcess.h"
#include "Tolvo.h"

namespace tolvo_test {

namespace {

template <class To>
To* Handle(host::Node* node)
{
    return reinterpret_cast<To*>(node);
}

#if TOLVO_EDITION != 120
bool RootsEnabled() { return TolvoRoots.ROOT_ENABLE != 0; }
#endif

} // namespace

void LoadRecords(const host::Container& container)
{
    TolvoType(); // binds the plug-in's sources to this process's host
    copy_parameters(*reinterpret_cast<const BaseContainer*>(&container));
}

void UseLeafShape(const host::PolygonObject& shape)
{
    auto& s = const_cast<host::PolygonObject&>(shape);
    Blatt.source = nullptr;
    Blatt.n_source_points = static_cast<int>(s.points().size());
    Blatt.n_source_polygons = static_cast<int>(s.polygons().size());
    Blatt.source_points = s.points().data();
    Blatt.source_polygons = s.polygons().data();
    host::Tag* uvw = s.FindTag(TV_TYPE_UVW_TAG);
    Blatt.source_uvw_tag = uvw != nullptr ? Handle<BaseTag>(uvw) : nullptr;
}

std::unique_ptr<host::PolygonObject> BuiltinLeafQuad()
{
    return MakeShape({{10, 0, 0}, {-10, 0, 0}, {-10, 20, 0}, {10, 20, 0}}, {{0, 1, 2, 3}},
                     {{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}}});
}

host::PolygonObject* HostPolygonObject(void* handle)
{
    return dynamic_cast<host::PolygonObject*>(reinterpret_cast<host::Node*>(handle));
}

DriverResult RunDriver()
{
    TolvoType();
    Tolvo.bbox_min = Vector{1000000, 1000000, 1000000};
    Tolvo.bbox_max = Vector{-1000000, -1000000, -1000000};
    GenerateTolvo();
    DriverResult result;
    result.wood.reset(HostPolygonObject(Tolvo.mesh));
    result.leaves.reset(HostPolygonObject(Blatt.mesh));
    return result;
}

Counts FillPassCounts()
{
    Counts c;
#if TOLVO_EDITION != 120
    if (RootsEnabled()) {
        c.root_points = TolvoRoots.n_points;
        c.root_polygons = TolvoRoots.n_polygons;
    }
#endif
    // After the fill pass the wood counters hold the roots' counts as well.
    c.tree_points = Tolvo.n_points - c.root_points;
    c.tree_polygons = Tolvo.n_polygons - c.root_polygons;
    c.leaf_points = Blatt.n_points;
    c.leaf_polygons = Blatt.n_polygons;
    return c;
}

Counts CountPassCounts()
{
    const CMatrix StartMatrix;
    const CVector StartPos;
    CVector Point[kMaxSides];
    Tolvo.n_points = Tolvo.n_polygons = 0;
    Blatt.n_points = Blatt.n_polygons = 0;
    CountBudget.reset();
    Tolvo.make(true, StartMatrix, StartPos, Tolvo.TREE_LENGTH, 1.0f, Tolvo.TREE_SIDES, 0, Point, 0, 0);
    Counts c;
    c.tree_points = Tolvo.n_points;
    c.tree_polygons = Tolvo.n_polygons;
    c.leaf_points = Blatt.n_points;
    c.leaf_polygons = Blatt.n_polygons;
#if TOLVO_EDITION != 120
    if (RootsEnabled()) {
        TolvoRoots.n_points = TolvoRoots.n_polygons = 0;
        TolvoRoots.make(true, StartMatrix, StartPos, TolvoRoots.ROOT_LENGTH, 1.0f, Tolvo.TREE_SIDES, 0, Point, 0, 0);
        c.root_points = TolvoRoots.n_points;
        c.root_polygons = TolvoRoots.n_polygons;
    }
#endif
    return c;
}

} // namespace tolvo_test
