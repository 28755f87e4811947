/*
 * Reads the reference trees from the fixtures' "golden" folder and turns an input into a generator
 * ready to build. A name from GoldenNames selects the input and output files, GeneratorFor applies
 * the input's parameters and leaf shape, and FindWood and FindLeaves pick the meshes out of a
 * built result. Unreadable files and unknown parameters throw.
 */
#include "tests/support/Golden.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/InProcess.h"
#include "host/generate/Generator.h"

namespace tolvo_test {

namespace {

std::filesystem::path Dir() { return std::filesystem::path(TOLVO_TEST_FIXTURES) / "golden"; }

nlohmann::json Load(const std::filesystem::path& path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return nlohmann::json::parse(in);
}

TvVector Vec(const nlohmann::json& j) { return TvVector{j[0].get<TvReal>(), j[1].get<TvReal>(), j[2].get<TvReal>()}; }

// Looks at direct children only and takes the first match; a match that is no polygon object also
// gives null.
const host::PolygonObject* ChildNamed(const host::Object* result, const std::string& name)
{
    if (result == nullptr) return nullptr;
    for (const auto& c : result->children())
        if (c->name() == name) return dynamic_cast<const host::PolygonObject*>(c.get());
    return nullptr;
}

} // namespace

std::vector<std::string> GoldenNames()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Dir())) {
        const std::string file = entry.path().filename().string();
        const std::string suffix = ".in.json";
        // "oak.in.json" has 11 characters and the suffix 8, leaving "oak". A file named just
        // ".in.json" is passed over.
        if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    // Directory iteration has no specified order; sorting gives the same sequence on every system.
    std::sort(names.begin(), names.end());
    return names;
}

nlohmann::json LoadGoldenInput(const std::string& name) { return Load(Dir() / (name + ".in.json")); }
nlohmann::json LoadGoldenOutput(const std::string& name) { return Load(Dir() / (name + ".out.json")); }

std::unique_ptr<host::Object> GeneratorFor(const nlohmann::json& input)
{
    auto generator = NewTolvo();
    // Unless the input asks for the Init values, only the parameters it names are set.
    if (!input.value("use_init", false)) generator->container().Clear();
    const host::Description& description = TolvoDescription();
    // Kept in a variable because items() refers to the JSON object, which has to live through the
    // loop.
    const nlohmann::json params = input.value("params", nlohmann::json::object());
    for (const auto& [name, value] : params.items()) {
        const host::Parameter* p = description.FindByName(name);
        if (p == nullptr) throw std::runtime_error("unknown parameter " + name);
        // The declared type decides, not the JSON: a 5 given for a Real parameter is stored as
        // 5.0.
        switch (p->type) {
        case host::ValueType::Bool: host::SetParameter(*generator, p->id, value.get<bool>()); break;
        case host::ValueType::Long: host::SetParameter(*generator, p->id, value.get<int32_t>()); break;
        case host::ValueType::Real: host::SetParameter(*generator, p->id, value.get<TvReal>()); break;
        default: throw std::runtime_error("parameter " + name + " cannot be set here");
        }
    }
    if (input.contains("leaf_shape")) {
        const auto& shape = input["leaf_shape"];
        std::vector<TvVector> points;
        for (const auto& p : shape["points"]) points.push_back(Vec(p));
        std::vector<TvPolygon> polygons;
        // Four indices are read for every polygon, so the input has to list all four.
        for (const auto& p : shape["polygons"])
            polygons.push_back(TvPolygon{p[0].get<int32_t>(), p[1].get<int32_t>(), p[2].get<int32_t>(), p[3].get<int32_t>()});
        std::vector<TvUVWQuad> uvw;
        if (shape.contains("uvw"))
            for (const auto& q : shape["uvw"]) uvw.push_back(TvUVWQuad{Vec(q[0]), Vec(q[1]), Vec(q[2]), Vec(q[3])});
        generator->AppendChild(MakeShape(points, polygons, uvw));
    }
    return generator;
}

const host::PolygonObject* FindWood(const host::Object* result) { return ChildNamed(result, "Tolvo"); }
const host::PolygonObject* FindLeaves(const host::Object* result) { return ChildNamed(result, "Bl\xC3\xA4tter"); }

} // namespace tolvo_test
