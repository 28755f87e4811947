// The plug-in's sources linked into a test, bound to this process's host: what a host does at
// load, without the shared library.
#ifndef TOLVO_TEST_INPROCESS_H
#define TOLVO_TEST_INPROCESS_H

#include <memory>

#include "host/model/Node.h"
#include "host/model/PluginObject.h"
#include "host/plugin/Description.h"

namespace tolvo_test {

// The Tolvo object type, registered once per test process.
const host::RegisteredObject& TolvoType();
// A new Tolvo object, as the host makes one: allocated and initialised.
std::unique_ptr<host::Object> NewTolvo();
// The object's description, as the built plug-in folder holds it.
const host::Description& TolvoDescription();
// A polygon object with these points and polygons, and a UVW tag when `uvw` is not empty.
std::unique_ptr<host::PolygonObject> MakeShape(const std::vector<TvVector>& points, const std::vector<TvPolygon>& polygons,
                                               const std::vector<TvUVWQuad>& uvw = {});
// A strip of `quads` quads along x, its heights bent by `k`, its texture coordinates repeating
// every 3 + k quads, named "strip k": strips of different k differ in every value.
std::unique_ptr<host::PolygonObject> MakeStrip(int quads, int k);

} // namespace tolvo_test

#endif
