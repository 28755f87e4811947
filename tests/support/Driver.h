// Running the build driver directly on the generator records, without a generator object:
// for checks of the two passes and of the driver's own refusals.
#ifndef TOLVO_TEST_DRIVER_H
#define TOLVO_TEST_DRIVER_H

#include <memory>

#include "host/model/Container.h"
#include "host/model/Node.h"

namespace tolvo_test {

// Copies a parameter container into the records, as every build does first.
void LoadRecords(const host::Container& container);

// Puts `shape` into the leaf record as the shape every leaf copies. The shape must outlive
// the driver runs that use it.
void UseLeafShape(const host::PolygonObject& shape);

// The built-in leaf quad, as a build without a leaf child uses it.
std::unique_ptr<host::PolygonObject> BuiltinLeafQuad();

// What one driver run made; the objects belong to the caller and are freed with it.
struct DriverResult {
    std::unique_ptr<host::PolygonObject> wood;
    std::unique_ptr<host::PolygonObject> leaves;
    bool ok() const { return wood != nullptr && leaves != nullptr; }
};

// Presets the box to +-1000000 as a build does, runs the driver and takes what it made.
DriverResult RunDriver();

// The six counters of the generator, split by recursion.
struct Counts {
    long long tree_points = 0, tree_polygons = 0;
    long long root_points = 0, root_polygons = 0;
    long long leaf_points = 0, leaf_polygons = 0;
    bool operator==(const Counts&) const = default;
};

// The counters as the fill pass of the last successful driver run left them.
Counts FillPassCounts();
// The driver's count pass alone, from its own start, over the records as they are.
Counts CountPassCounts();

// The host object behind a plug-in handle.
host::PolygonObject* HostPolygonObject(void* handle);

} // namespace tolvo_test

#endif
