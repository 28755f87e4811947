/*
 * Measures a grown tree and puts the figures into lines of text. SizeOf picks the wood and the
 * leaves out of the result's children, counts each and spans boxes around their points;
 * SummaryText prints what it returns. LevelsText is independent of both and words the triangle
 * counts of an exported file.
 */
#include "app/TreeSummary.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "host/model/TreeNames.h"
#include "host/parallel/Parallel.h"

namespace tolvo_cli {

namespace {

const char* const kWoodName = host::kWoodObject.data(); // literals: their data end in a NUL
const char* const kLeavesName = host::kLeavesObject.data();

// The result's first polygon object that is the leaves (TreeNames.h), or that is not.
const host::PolygonObject* Part(const host::Object& result, bool leaves)
{
    // Looks only at direct children; one that is no polygon object casts to null and is passed
    // over.
    for (const auto& child : result.children())
        if (const auto* mesh = dynamic_cast<const host::PolygonObject*>(child.get());
            mesh != nullptr && host::IsLeaves(*mesh) == leaves)
            return mesh;
    return nullptr;
}

MeshSize SizeOfPart(const host::Object& result, bool leaves)
{
    const host::PolygonObject* mesh = Part(result, leaves);
    return mesh != nullptr ? MeshSize{true, mesh->points().size(), mesh->polygons().size()} : MeshSize{};
}

// Starts inside out, from +infinity down to -infinity, so that the first point sets both bounds
// and adding an empty box changes nothing. It stays empty until a point has gone in.
struct Box {
    double lo[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
    double hi[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity()};
    bool empty() const { return !(lo[0] <= hi[0]); }
    void Add(const host::PolygonObject* mesh)
    {
        // A part that is not in the result adds nothing, which lets SizeOf pass on what Part
        // returns without a check.
        if (mesh == nullptr) return;
        const auto& points = mesh->points();
        // In slices on threads, put together in order.
        const size_t shares = host::ThreadsFor(points.size(), host::kWorkPerThread, host::kMaxThreads);
        std::vector<Box> parts(shares);
        // Each share writes only its own element of `parts`, so no lock is needed; the boxes are
        // joined after all shares are done.
        host::ForEachShare(shares, [&](size_t s) {
            Box b; // here, not in `parts`, whose boxes share cache lines between threads
            for (auto [i, end] = host::ShareOf(points.size(), shares, s); i < end; ++i) {
                const TvVector& p = points[i];
                const double v[3] = {p.x, p.y, p.z};
                for (int k = 0; k < 3; ++k) {
                    b.lo[k] = std::min(b.lo[k], v[k]);
                    b.hi[k] = std::max(b.hi[k], v[k]);
                }
            }
            parts[s] = b;
        });
        for (const Box& b : parts) Add(b);
    }
    // Another box's points after this one's: min and max keep the first of equal values either
    // way, so that this is the box of both lists in that order.
    void Add(const Box& b)
    {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], b.lo[k]);
            hi[k] = std::max(hi[k], b.hi[k]);
        }
    }
};

// Takes the host's centimetres: 312 becomes "3.12 m".
std::string Metres(double centimetres)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f m", centimetres / 100);
    return text;
}

// A part that is absent names the parameter that hides it, instead of showing zero counts.
std::string Line(const char* what, const char* name, const MeshSize& size, const char* switch_name)
{
    std::string line = std::string("  ") + what + " \"" + name + "\": ";
    if (!size.present) return line + "not in the result (" + switch_name + " is off)\n";
    auto count = [](size_t n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
    return line + count(size.points, "point", "points") + ", " + count(size.polygons, "polygon", "polygons") + "\n";
}

} // namespace

TreeSize SizeOf(const host::Object& result)
{
    TreeSize size{SizeOfPart(result, false), SizeOfPart(result, true)};
    // The leaves' box is the crown's, and goes into the whole tree's: one pass over them.
    Box all, crown;
    all.Add(Part(result, false));
    crown.Add(Part(result, true));
    all.Add(crown);
    // Without leaf points the crown is measured on the wood. This has to follow the merge above,
    // when `all` holds the wood's box.
    if (crown.empty()) crown = all;
    if (!all.empty()) {
        size.measured = true;
        // Index 1 is y, the upward axis; x and z are the horizontal ones. When neither part has
        // points, `measured` stays false and the summary leaves out the size line.
        size.height = all.hi[1] - all.lo[1];
        size.crown = std::max(crown.hi[0] - crown.lo[0], crown.hi[2] - crown.lo[2]);
    }
    return size;
}

// The scale applies to the lengths only, not to the counts: a height of 250 with scale 2 reads
// "5.00 m tall".
std::string SummaryText(const TreeSize& size, double scale)
{
    std::string text =
        Line("wood", kWoodName, size.wood, "TREE_SHOW_WOOD") + Line("leaves", kLeavesName, size.leaves, "TREE_SHOW_LEAVES");
    if (size.measured)
        text += "  size: " + Metres(size.height * scale) + " tall, crown " + Metres(size.crown * scale) + " wide\n";
    return text;
}

std::string LevelsText(const std::vector<host::engine::LevelSize>& levels, size_t zero_area_left_out)
{
    // Indexed by the level's own number, not by its place in the list, so a level beyond 4 needs a
    // new entry here.
    static const char* const kShare[] = {"", " (50 %)", " (25 %)", " (12 %)", " (6 %)"};
    std::string text;
    for (size_t i = 0; i < levels.size(); ++i) {
        const host::engine::LevelSize& l = levels[i];
        // The LOD number is the position in the file. A file holding just level 2 therefore reads
        // "written (25 %)", not LOD0.
        text += levels.size() == 1 ? std::string("  written") : "  LOD" + std::to_string(i);
        if (l.level > 0) text += kShare[l.level];
        text += ": " + std::to_string(l.wood_triangles + l.leaf_triangles) + " triangles (wood " +
                std::to_string(l.wood_triangles) + ", leaves " + std::to_string(l.leaf_triangles) + ")\n";
    }
    if (zero_area_left_out > 0)
        text += "  left out " + std::to_string(zero_area_left_out) + (zero_area_left_out == 1 ? " triangle" : " triangles") +
                " without area (the collapsed tips of the branches)\n";
    return text;
}

} // namespace tolvo_cli
