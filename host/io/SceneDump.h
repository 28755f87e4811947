// The JSON scene dump: a generator's parameter container and its result, exactly as the host
// holds them, in the host's own coordinates.
//
//   { "container": { "<id>": value, ... }, "result": null | OBJECT }
//   OBJECT = { "type", "name", "points": [[x, y, z], ...], "polygons": [[a, b, c, d], ...],
//              "tags": [TAG, ...], "children": [OBJECT, ...] }
//   TAG    = { "type": 5671, "name", "uvw": [[[u, v, w] x 4], ...] }
//          | { "type": 5673, "name", "selected": [index, ...] }
//          | { "type": 5700, "name", "angle_limit": bool, "angle": radians }
//          | { "type", "name" } for a tag of any other kind
//
// Container values: bools as true/false, longs and reals as numbers, vectors as [x, y, z],
// strings as strings. Numbers are written in the shortest form that reads back to the same
// double (a single-precision real as its exact value). JSON has no NaN or infinity: such a
// number is written as null, wherever it stands. Objects that are not polygon objects leave out
// "points" and "polygons".
#ifndef TOLVO_HOST_IO_SCENEDUMP_H
#define TOLVO_HOST_IO_SCENEDUMP_H

#include <string>

#include "host/io/OutputSink.h"
#include "host/io/Progress.h"
#include "host/io/WriterOptions.h"
#include "host/model/Container.h"
#include "host/model/Node.h"

namespace host::io {

struct SceneDumpOptions {
    std::string path;             // the .json file (UTF-8)
    Progress* progress = nullptr; // told of each polygon written
};

// The dump as text; `result` may be null.
std::string SceneDumpText(const Container& container, const Object* result, Progress* progress = nullptr);

// Writes the file into `files`.
Result<void> WriteSceneDump(const Container& container, const Object* result, const SceneDumpOptions& options, OutputSink& files);

} // namespace host::io

#endif
