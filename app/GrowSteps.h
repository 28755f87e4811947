// The steps of growing a tree that `tolvo grow` and `tolvo studio` share: reading a leaf
// shape, hanging it under the generator, estimating the size a build asks for, saying why a
// build made nothing, and the textures of the files (host/export writes them).
#ifndef TOLVO_APP_GROWSTEPS_H
#define TOLVO_APP_GROWSTEPS_H

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/io/LeafShape.h"
#include "app/OutputFormat.h"
#include "app/PluginSession.h"
#include "host/io/Progress.h"
#include "app/SizeEstimate.h"
#include "app/Units.h"
#include "host/model/Container.h"
#include "host/model/Node.h"
#include "host/plugin/Description.h"
#include "host/io/MaterialTextures.h"

namespace tolvo_cli {

// A file's extension in lower case, with its dot: ".obj".
std::string LowerCaseExtension(const std::string& path);

enum class LeafFormat { Obj, Json };

// The kind of leaf file `path` is, told by its extension; throws a usage CliError for any
// other than .obj or .json.
LeafFormat LeafFormatOf(const std::string& path);

// The leaf shape of an .obj or .json file; throws a CliError that says what is wrong with it.
// An OBJ leaf is read in `units`, the unit the OBJ files are written in; a JSON leaf is in the
// host's.
host::io::LeafShape ReadLeafShape(const std::string& path, FileUnits units = FileUnits::Metres);

// The object "leaf" of a shape read from `source`; throws a failure CliError when the memory
// for it cannot be had.
std::unique_ptr<host::PolygonObject> MakeLeaf(const host::io::LeafShape& shape, const std::string& source);

// The two above: the leaf shape of an .obj or .json file as the object "leaf".
std::unique_ptr<host::PolygonObject> ReadLeaf(const std::string& path, FileUnits units = FileUnits::Metres);

// Makes `child` the first child of `parent`; children the parent had already follow it.
void PutFirst(host::Object& parent, std::unique_ptr<host::Object> child);

// A count as people read it: 12,345,678; very large ones as 1.2e+15.
std::string CountText(double n);

// The size the generator's count pass will find for the object as it now is.
struct SizeRequest {
    ParameterLookup value;
    double leaf_points = 4, leaf_polygons = 1; // the built-in leaf quad's
};

// The values of `generator`, those it lacks taken from `init` (a new object's).
SizeRequest RequestOf(const host::Object& generator, const host::Description& description, const host::Container& init);

// Why a build of `generator` answered nothing, in the words `tolvo grow` prints; `init` is what
// a new object holds (NewObjectValues).
std::string NoGeometry(const host::Object& generator, const host::Description& description, const host::Container& init);

// Throws a failure CliError when the exported files cannot hold the geometry of `object` and
// its children (they store floats and indices into their own arrays): a coordinate beyond the
// float range, NaN, a polygon naming a point the object does not have.
void CheckGeometry(const host::Object& object);

// What a new object holds: the values a build takes for those the object lacks, as near as the
// command line knows them.
host::Container NewObjectValues(const PluginSession& session);

// The textures a request asks for: none at all, or its own bark and leaf pictures instead of
// the defaults.
struct TextureRequest {
    bool none = false;                     // --no-textures
    std::optional<std::string> bark;       // --bark-texture FILE
    std::optional<std::string> leaf;       // --leaf-texture FILE
    std::optional<std::string> leaf_shape; // --leaf FILE: an OBJ's own texture is its leaves'
};

// The folder of the default textures: textures/ beside the plug-in folder in a build tree,
// share/tolvo/textures in an install tree; empty when neither holds them.
std::string DefaultTextureFolder();

// The textures the glTF and OBJ files get: those asked for, a leaf OBJ's own, else the
// defaults (the default leaf only on the built-in leaf quad, whose coordinates it is drawn
// for: not when `own_leaf_shape`). A note goes to `notes` (when not null) if the defaults are
// missing. Throws a failure CliError for a texture file that cannot be read.
host::io::MaterialTextures TexturesFor(const TextureRequest& request, bool own_leaf_shape, std::ostream* notes);

} // namespace tolvo_cli

#endif
