#include "TreeSummary.h"

namespace tolvo_cli {

namespace {

const char* const kWoodName = "Tolvo";
const char* const kLeavesName = "Bl\xC3\xA4tter";

MeshSize SizeOfChild(const host::Object& result, const std::string& name)
{
    for (const auto& child : result.children())
        if (child->name() == name)
            if (const auto* mesh = dynamic_cast<const host::PolygonObject*>(child.get()))
                return MeshSize{true, mesh->points().size(), mesh->polygons().size()};
    return {};
}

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
    return TreeSize{SizeOfChild(result, kWoodName), SizeOfChild(result, kLeavesName)};
}

std::string SummaryText(const TreeSize& size)
{
    return Line("wood", kWoodName, size.wood, "TREE_SHOW_WOOD") + Line("leaves", kLeavesName, size.leaves, "TREE_SHOW_LEAVES");
}

std::string LevelsText(const std::vector<host::engine::LevelSize>& levels, size_t zero_area_left_out)
{
    static const char* const kShare[] = {"", " (50 %)", " (25 %)", " (12 %)", " (6 %)"};
    std::string text;
    for (size_t i = 0; i < levels.size(); ++i) {
        const host::engine::LevelSize& l = levels[i];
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
