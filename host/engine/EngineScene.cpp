/*
 * Turns a built tree into a scene of one or more levels of detail. The polygon children are read
 * into parts, wind and bark coordinates are written onto the full meshes, and only then are the
 * cleaned copies taken, from which the coarser levels are made. Levels are made on demand and kept
 * in their part, so that measuring them against a triangle limit and writing them out share the
 * same work. A failure gives no scene and sets the error text.
 */
#include "host/engine/EngineScene.h"

#include <algorithm>
#include <cmath>

#include "host/engine/BarkUv.h"
#include "host/engine/CleanTriangles.h"
#include "host/engine/LevelOfDetail.h"
#include "host/engine/PartMesh.h"
#include "host/engine/WindData.h"
#include "host/engine/WoodSimplify.h"
#include "host/engine/ZeroArea.h"
#include "host/model/TreeNames.h"
#include "host/parallel/Parallel.h"

namespace host::engine {

namespace {

// The part of the leaves, by the rule of TreeNames.h: it has the selection "leafs".
bool IsLeaves(const PartMesh& part) { return std::any_of(part.selections.begin(), part.selections.end(), IsLeavesSelection); }

struct Part {
    PartMesh full;  // as the build made it (with the coordinates and wind asked for)
    PartMesh clean; // without triangles of zero area
    bool leaves = false;
    std::vector<std::optional<PartMesh>> levels; // 0 the clean part; coarser ones made when asked
};

// Makes the level on first use and keeps it. Coarser levels start from the clean part, not from
// the level before, so they can be asked for in any order. Asking for a higher level may resize
// the list, so a returned reference should not be held across such a call.
const PartMesh& Level(Part& part, int level, double scale)
{
    if (part.levels.size() <= static_cast<size_t>(level)) part.levels.resize(static_cast<size_t>(level) + 1);
    auto& slot = part.levels[static_cast<size_t>(level)];
    if (!slot) {
        if (level == 0) slot = part.clean;
        else {
            const double share = kLevelShares[level - 1];
            // What a coarser level makes is judged as the file holds it, like the full tree.
            size_t none = 0;
            // The triangles dropped here go to a throwaway counter: the scene's count covers the
            // full tree only.
            slot = WithoutZeroArea(part.leaves ? ThinnerLeaves(part.clean, share) : CoarserWood(part.clean, share), &none, scale);
        }
    }
    return *slot;
}

} // namespace

bool NeedsEngineScene(const EngineOptions& options)
{
    // A triangle limit counts by being set, so even a limit of 0 needs the scene.
    return options.lods > 0 || options.max_triangles || options.wind || options.world_bark_uv;
}

std::string LevelName(const std::string& name, int index_in_file, int levels)
{
    // With three levels, "Bark" becomes "Bark_LOD0" to "Bark_LOD2"; a single level keeps the plain
    // name.
    return levels <= 1 ? name : name + "_LOD" + std::to_string(index_in_file);
}

std::optional<EngineScene> PrepareEngineScene(const Object& result, const std::string& tree_name, const EngineOptions& options,
                                              std::string* error)
{
    const bool coarser = options.lods > 0 || options.max_triangles.has_value();
    // Checked before any part is read; without levels or a limit the library is not needed.
    if (coarser && !CanSimplify()) {
        *error = BuiltWithSimplifier()
                     ? "levels of detail need the meshoptimizer library, which cannot be loaded (Debian: apt-get "
                       "install libmeshoptimizer2d)"
                     : "this build of tolvo has no levels of detail (it was built without meshoptimizer)";
        return std::nullopt;
    }
    std::vector<Part> parts;
    for (const auto& child : result.children()) {
        const auto* object = dynamic_cast<const PolygonObject*>(child.get());
        if (object == nullptr || (object->points().size() == 0 && object->polygons().size() == 0)) continue;
        auto read = ReadPart(*object, error);
        if (!read) return std::nullopt;
        Part part;
        part.full = std::move(*read);
        part.leaves = IsLeaves(part.full);
        parts.push_back(std::move(part));
    }

    // Wind and bark coordinates are read from the wood as the build made it, tips and all.
    const Part* wood = nullptr;
    // Both pointers point into `parts`, which must not grow from here on. The first part of each
    // kind is taken.
    const Part* leaves = nullptr;
    for (const Part& part : parts) {
        if (part.leaves && leaves == nullptr) leaves = &part;
        if (!part.leaves && wood == nullptr) wood = &part;
    }
    if (options.wind) {
        // An empty mesh takes the place of missing wood or leaves, so the wind can be derived from
        // either alone.
        static const PartMesh none;
        const PartMesh& w = wood ? wood->full : none;
        const PartMesh& l = leaves ? leaves->full : none;
        const TreeWind wind = DeriveWind(w.points, w.polygons, l.points, l.polygons);
        for (Part& part : parts) {
            // Further parts get default wind, one entry per point.
            if (&part == wood) part.full.wind = wind.wood;
            else if (&part == leaves) part.full.wind = wind.leaves;
            else part.full.wind.assign(part.full.points.size(), WindPoint{});
        }
    }
    if (options.world_bark_uv)
        for (Part& part : parts) {
            if (part.leaves || !part.full.has_uv) continue;
            const std::vector<double> v = WorldBarkV(part.full.points, part.full.polygons);
            for (size_t i = 0; i < part.full.polygons.size(); ++i) {
                const TvPolygon& p = part.full.polygons[i];
                TvUVWQuad& q = part.full.uvw[i];
                // Only v is replaced, u stays. A point on no ring has NaN and keeps the v it had.
                for (auto [corner, point] : {std::pair{&q.a, p.a}, {&q.b, p.b}, {&q.c, p.c}, {&q.d, p.d}})
                    if (const double value = v[static_cast<size_t>(point)]; !std::isnan(value))
                        corner->y = static_cast<TvReal>(value);
            }
        }

    EngineScene scene;
    // Must follow the wind and bark steps, since the clean copy and all levels made from it
    // inherit what `full` holds now.
    for (Part& part : parts) part.clean = WithoutZeroArea(part.full, &scene.zero_area_left_out, options.scale);

    auto size_of = [&](int level) {
        LevelSize size{level, 0, 0};
        for (Part& part : parts)
            (part.leaves ? size.leaf_triangles : size.wood_triangles) += TriangleCount(Level(part, level, options.scale));
        return size;
    };
    int first = 0;
    if (options.max_triangles) {
        first = -1;
        size_t coarsest = 0;
        // Goes from fine to coarse and stops at the first level whose wood and leaves together
        // fit, so no coarser one is made needlessly. If none fits, `coarsest` holds the last total
        // for the message.
        for (int level = 0; level <= kMaxLevels && first < 0; ++level) {
            const LevelSize size = size_of(level);
            coarsest = size.wood_triangles + size.leaf_triangles;
            if (coarsest <= *options.max_triangles) first = level;
        }
        if (first < 0) {
            *error = "no level of detail of this tree has at most " + std::to_string(*options.max_triangles) +
                     " triangles: the coarsest has " + std::to_string(coarsest);
            return std::nullopt;
        }
    }
    // The extra levels count from the first one chosen: with `first` 1 and `lods` 2, levels 1 to 3
    // are written, or fewer where kMaxLevels cuts them off.
    const int last = std::min(kMaxLevels, first + std::max(0, options.lods));
    const int count = last - first + 1;

    scene.root = MakeObject(TV_TYPE_NULL_OBJECT);
    scene.root->set_name(tree_name);
    for (int level = first; level <= last; ++level) {
        scene.levels.push_back(size_of(level));
        for (Part& part : parts) {
            PartMesh named = Level(part, level, options.scale);
            // Numbered from the first level written, so a file that starts at level 1 still begins
            // with _LOD0.
            named.name = LevelName(part.full.name, level - first, count);
            auto object = MakePart(named);
            if (!object) {
                *error = "the memory ran out while the levels of detail were made";
                return std::nullopt;
            }
            scene.root->AppendChild(std::move(object));
        }
    }
    return scene;
}

} // namespace host::engine
