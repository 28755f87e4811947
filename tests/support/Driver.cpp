/*
 * Runs the generator's build functions directly on its global records. LoadRecords fills them from
 * a container and UseLeafShape points the leaf record at a mesh; RunDriver or CountPassCounts then
 * works on what is there. The counters live in the same records, so a reading reflects whichever
 * pass ran last.
 */
#include "tests/support/Driver.h"

#include "source/object/CTolvoPlugin.h"
#include "tests/support/InProcess.h"
#include "source/object/Tolvo.h"

namespace tolvo_test {

namespace {

template <class To>
To* Handle(host::Node* node)
{
    return reinterpret_cast<To*>(node);
}

Counts Counters()
{
    Counts c;
#if TOLVO_EDITION != 120
    // With roots switched off their counts stay zero, whatever TolvoRoots still holds.
    if (roots_enabled()) {
        c.root_points = TolvoRoots.n_points;
        c.root_polygons = TolvoRoots.n_polygons;
    }
#endif
    c.tree_points = Tolvo.n_points;
    c.tree_polygons = Tolvo.n_polygons;
    c.leaf_points = Blatt.n_points;
    c.leaf_polygons = Blatt.n_polygons;
    return c;
}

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
    // The record borrows the shape's arrays, so they must not be resized before the run.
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
    preset_box();
    GenerateTolvo();
    DriverResult result;
    // A null mesh handle passes through the casts as null, and ok() is then false.
    result.wood.reset(HostPolygonObject(Tolvo.mesh));
    result.leaves.reset(HostPolygonObject(Blatt.mesh));
    return result;
}

Counts FillPassCounts() { return Counters(); }

Counts CountPassCounts()
{
    BuildStart start;
    // A refused start yields all zeros.
    if (!prepare_build(start)) return Counts{};
    count_pass(start);
    return Counters();
}

} // namespace tolvo_test
