// The build of a generator object from any parameter container and any leaf shape.
//
// The input describes a container (the Init values or nothing, then entries of any ID and
// type, with NaN, infinities, huge, tiny and negative values among them) and a first child:
// none, a null object, or a polygon object with any points and polygons whose indices may
// point anywhere, with or without a UVW tag of any length. The build must answer null or a
// hierarchy in which every polygon names points of its own object, every UVW tag and every
// selection covers exactly the polygons, and the counts keep within the generator's bounds;
// the leaf child must come out unchanged, and a second request must answer the cache.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "source/object/BuildBudget.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/InProcess.h"
#include "OtolvoTable.h"
#include "source/object/Tolvo.h"
#include "host/generate/Generator.h"
#include "host/model/Node.h"

namespace {

// Every ID the object knows (from its parameter table), and the one after each.
const std::vector<int32_t>& KnownIds()
{
    static const std::vector<int32_t> ids = [] {
        std::vector<int32_t> all;
        for (const int id : Otolvo::kIds) {
            all.push_back(id);
            all.push_back(id + 1);
        }
        return all;
    }();
    return ids;
}

int32_t Long(FuzzedDataProvider& in)
{
    constexpr int32_t kSpecial[] = {0,
                                    1,
                                    -1,
                                    2,
                                    3,
                                    4,
                                    16,
                                    63,
                                    64,
                                    65,
                                    100,
                                    1600,
                                    1601,
                                    3200,
                                    std::numeric_limits<int32_t>::max(),
                                    std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max() / 2,
                                    46341};
    if (in.ConsumeBool()) return in.PickValueInArray(kSpecial);
    return in.ConsumeIntegral<int32_t>();
}

double Real(FuzzedDataProvider& in)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kSpecial[] = {0.0,
                                   -0.0,
                                   1.0,
                                   -1.0,
                                   0.5,
                                   0.00001,
                                   1e-300,
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   -std::numeric_limits<double>::quiet_NaN(),
                                   kInf,
                                   -kInf,
                                   std::numeric_limits<double>::max(),
                                   -std::numeric_limits<double>::max(),
                                   3.4028234663852886e38, // the largest float
                                   0x1.fffffefffffffp127, // just below the halfway point to infinity
                                   0x1.ffffffp127,        // the halfway point
                                   1e39,
                                   -1e39,
                                   2147483648.0,
                                   -2147483649.0,
                                   1e20,
                                   1e10,
                                   3.141592653589793,
                                   -6.283185307179586};
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: return in.PickValueInArray(kSpecial);
    case 1: {
        const auto bits = in.ConsumeIntegral<uint64_t>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    default: return in.ConsumeFloatingPointInRange<double>(-1000.0, 1000.0);
    }
}

host::Value AnyValue(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange(0, 4)) {
    case 0: return in.ConsumeBool();
    case 1: return Long(in);
    case 2: return static_cast<TvReal>(Real(in));
    case 3: return TvVector{Real(in), Real(in), Real(in)};
    default: return in.ConsumeRandomLengthString(32);
    }
}

// The leaf child: points, polygons with indices mostly inside and sometimes anywhere, and a
// UVW tag that may be missing, shorter or longer than the polygons.
std::unique_ptr<host::PolygonObject> AnyShape(FuzzedDataProvider& in)
{
    const int n_points = in.ConsumeIntegralInRange(0, 24);
    const int n_polygons = in.ConsumeIntegralInRange(0, 24);
    auto shape = host::PolygonObject::Make(n_points, n_polygons);
    FUZZ_CHECK(shape != nullptr, "a small polygon object could not be made");
    const bool plain = in.ConsumeBool(); // small whole coordinates, as a modelled leaf has
    for (TvVector& p : shape->points().span()) {
        if (plain)
            p = TvVector{static_cast<double>(in.ConsumeIntegralInRange(-20, 20)),
                         static_cast<double>(in.ConsumeIntegralInRange(-20, 20)),
                         static_cast<double>(in.ConsumeIntegralInRange(-20, 20))};
        else p = TvVector{Real(in), Real(in), Real(in)};
    }
    auto index = [&]() -> int32_t {
        if (n_points > 0 && in.ConsumeIntegralInRange(0, 7) != 0) return in.ConsumeIntegralInRange(0, n_points - 1);
        return Long(in);
    };
    for (TvPolygon& q : shape->polygons().span()) q = TvPolygon{index(), index(), index(), index()};

    const int tags = in.ConsumeIntegralInRange(0, 3);
    for (int t = 0; t < tags; ++t) {
        if (in.ConsumeIntegralInRange(0, 3) == 0) {
            auto other = host::MakeTag(TV_TYPE_POLYGON_SELECTION_TAG, 0);
            if (other) shape->AttachTag(std::move(other));
            continue;
        }
        const int count = in.ConsumeBool() ? n_polygons : in.ConsumeIntegralInRange(0, n_polygons + 2);
        auto tag = host::UVWTag::Make(count);
        FUZZ_CHECK(tag != nullptr, "a small UVW tag could not be made");
        for (TvUVWQuad& u : tag->quads().span()) {
            if (in.ConsumeBool()) {
                u = TvUVWQuad{{Real(in), Real(in), 0}, {Real(in), Real(in), 0}, {Real(in), Real(in), 0}, {Real(in), Real(in), 0}};
            } else {
                u = TvUVWQuad{{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
            }
        }
        shape->AttachTag(std::move(tag));
    }
    return shape;
}

// What a leaf child holds, to tell whether the build changed it.
struct ShapeCopy {
    std::vector<TvVector> points;
    std::vector<TvPolygon> polygons;
    std::vector<std::vector<TvUVWQuad>> uvw;
    size_t tags = 0;

    explicit ShapeCopy(const host::PolygonObject& s)
        : points(s.points().span().begin(), s.points().span().end()),
          polygons(s.polygons().span().begin(), s.polygons().span().end()), tags(s.tags().size())
    {
        for (const auto& tag : s.tags())
            if (const auto* u = dynamic_cast<const host::UVWTag*>(tag.get()))
                uvw.emplace_back(u->quads().span().begin(), u->quads().span().end());
    }
    bool operator==(const ShapeCopy& o) const
    {
        return tags == o.tags && points.size() == o.points.size() && polygons.size() == o.polygons.size() &&
               uvw.size() == o.uvw.size() &&
               tolvo_fuzz::SameBytes(points.data(), o.points.data(), points.size() * sizeof(TvVector)) &&
               tolvo_fuzz::SameBytes(polygons.data(), o.polygons.data(), polygons.size() * sizeof(TvPolygon)) && [&] {
                   for (size_t i = 0; i < uvw.size(); ++i)
                       if (uvw[i].size() != o.uvw[i].size() ||
                           !tolvo_fuzz::SameBytes(uvw[i].data(), o.uvw[i].data(), uvw[i].size() * sizeof(TvUVWQuad)))
                           return false;
                   return true;
               }();
    }
};

void CheckMesh(const host::PolygonObject& mesh, long long& points, long long& polygons)
{
    const auto n = static_cast<int64_t>(mesh.points().size());
    const auto q = static_cast<int64_t>(mesh.polygons().size());
    points += n;
    polygons += q;
    for (const TvPolygon& p : mesh.polygons().span())
        for (const int32_t i : {p.a, p.b, p.c, p.d})
            FUZZ_CHECK(i >= 0 && i < n,
                       mesh.name() + ": polygon index " + std::to_string(i) + " of " + std::to_string(n) + " points");
    int uvw_tags = 0, selections = 0;
    for (const auto& tag : mesh.tags()) {
        if (const auto* u = dynamic_cast<const host::UVWTag*>(tag.get())) {
            ++uvw_tags;
            FUZZ_CHECK(static_cast<int64_t>(u->quads().size()) == q, mesh.name() + ": UVW tag of " +
                                                                         std::to_string(u->quads().size()) + " for " +
                                                                         std::to_string(q) + " polygons");
        } else if (const auto* s = dynamic_cast<const host::SelectionTag*>(tag.get())) {
            ++selections;
            FUZZ_CHECK(s->select().Count() == q, mesh.name() + ": selection of " + std::to_string(s->select().Count()) + " for " +
                                                     std::to_string(q) + " polygons");
            for (const auto& r : s->select().ranges())
                FUZZ_CHECK(r.first >= 0 && r.last < q, mesh.name() + ": selection past the polygons");
        }
    }
    FUZZ_CHECK(uvw_tags == 1 && selections == 1, mesh.name() + ": not one UVW tag and one selection");
}

void CheckResult(const host::Object* result)
{
    if (result == nullptr) return;
    FUZZ_CHECK(result->type() == TV_TYPE_NULL_OBJECT, "the result is no null object");
    FUZZ_CHECK(result->children().size() <= 2, "more than two objects in the result");
    long long points = 0, polygons = 0;
    for (const auto& child : result->children()) {
        const auto* mesh = dynamic_cast<const host::PolygonObject*>(child.get());
        FUZZ_CHECK(mesh != nullptr, "an object of the result is no polygon object");
        FUZZ_CHECK(mesh->children().empty(), "an object of the result has children");
        CheckMesh(*mesh, points, polygons);
    }
    FUZZ_CHECK(points <= kMaxPoints && polygons <= kMaxPolygons, "the result is larger than the generator's bounds");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return -1;
    FuzzedDataProvider in(data, size);

    // The records as a new process has them, so that every input builds the same way whatever
    // ran before it (TREE_LEVELS falls back to the value of the last build).
    Tolvo = CTolvo();
    TolvoRoots = CTolvoRoots();

    auto generator = tolvo_test::NewTolvo();
    FUZZ_CHECK(generator != nullptr, "no generator object");
    if (in.ConsumeBool()) generator->container().Clear();
    const int entries = in.ConsumeIntegralInRange(0, 48);
    for (int i = 0; i < entries; ++i) {
        const int32_t id = in.ConsumeIntegralInRange(0, 15) != 0
                               ? KnownIds()[in.ConsumeIntegralInRange<size_t>(0, KnownIds().size() - 1)]
                               : in.ConsumeIntegral<int32_t>();
        generator->container().Set(id, AnyValue(in));
    }

    const host::PolygonObject* leaf = nullptr;
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: break;
    case 1: generator->AppendChild(host::MakeObject(TV_TYPE_NULL_OBJECT)); break;
    case 2: {
        auto shape = AnyShape(in);
        leaf = shape.get();
        generator->AppendChild(std::move(shape));
        break;
    }
    default: // a polygon object that is only the second child: the built-in quad is used
        generator->AppendChild(host::MakeObject(TV_TYPE_NULL_OBJECT));
        generator->AppendChild(AnyShape(in));
        break;
    }
    const std::optional<ShapeCopy> before = leaf != nullptr ? std::optional<ShapeCopy>(*leaf) : std::nullopt;

    const host::Object* result = host::BuildGenerator(*generator);
    CheckResult(result);
    if (leaf != nullptr) FUZZ_CHECK(ShapeCopy(*leaf) == *before, "the build changed its leaf child");
    const host::Container& bc = generator->container();
    FUZZ_CHECK(bc.Find(3000) != nullptr && bc.Find(3001) != nullptr && host::TypeOf(*bc.Find(3000)) == host::ValueType::Vector &&
                   host::TypeOf(*bc.Find(3001)) == host::ValueType::Vector,
               "the build stored no box");
    FUZZ_CHECK(bc.GetString(999).has_value(), "the build wrote no version");

    // Nothing changed: the host's cache is answered.
    FUZZ_CHECK(host::BuildGenerator(*generator) == result, "a second request did not answer the cache");
    return 0;
}
