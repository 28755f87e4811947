// The JSON scene dump holds exactly what the host holds: every container value and the whole
// result, numbers that read back to the same double, and null where JSON has no number.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "tests/support/InProcess.h"
#include "host/io/OutputFiles.h"
#include "host/io/JsonText.h"
#include "host/io/NumberText.h"
#include "host/io/SceneDump.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TreeFiles.h"

namespace {

using nlohmann::json;

// The next of a run of pseudo-random 64-bit patterns (xorshift).
uint64_t NextBits(uint64_t& state)
{
    // A state of zero would stay zero through all three steps, and no nonzero state can become
    // zero, so callers must seed with a nonzero constant. The new state is also the value handed
    // out, so a caller can read the last pattern from its own seed variable.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// Reinterprets the 64 bits without converting their value; memcpy is the defined way to do this.
// The result may be a NaN or an infinity, so callers test it with isfinite before they compare it.
double BitsAsDouble(uint64_t bits)
{
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Compares one vector of finite components. A component dumped as null would make get<double>
// throw, so vectors with a NaN or infinity are checked elsewhere. The ASSERT leaves only this
// helper when it fails: it keeps the indexing below in bounds, and the caller goes on.
void ExpectVector(const json& j, const TvVector& v, const std::string& what)
{
    ASSERT_TRUE(j.is_array() && j.size() == 3) << what;
    EXPECT_EQ(j[0].get<double>(), static_cast<double>(v.x)) << what;
    EXPECT_EQ(j[1].get<double>(), static_cast<double>(v.y)) << what;
    EXPECT_EQ(j[2].get<double>(), static_cast<double>(v.z)) << what;
}

// Picks the comparison by the alternative the variant holds; whatever is none of the first four
// must be a string. A flag is compared as JSON, so a dumped 1 does not pass for true, and an
// integer is read as 64 bits, so a number too large for int32_t cannot wrap round to a match.
void ExpectValue(const json& j, const host::Value& value, const std::string& what)
{
    if (const auto* b = std::get_if<bool>(&value)) EXPECT_EQ(j, json(*b)) << what;
    else if (const auto* l = std::get_if<int32_t>(&value)) EXPECT_EQ(j.get<int64_t>(), *l) << what;
    else if (const auto* r = std::get_if<TvReal>(&value)) EXPECT_EQ(j.get<double>(), static_cast<double>(*r)) << what;
    else if (const auto* v = std::get_if<TvVector>(&value)) ExpectVector(j, *v, what);
    else EXPECT_EQ(j.get<std::string>(), std::get<std::string>(value)) << what;
}

// Walks the JSON and the object tree in step, calling itself for the children. Each size is
// asserted before its elements are indexed, and what grows into a path such as result/name, so
// that a failure tells which object differs.
void ExpectObject(const json& j, const host::Object& object, const std::string& what)
{
    EXPECT_EQ(j["type"], object.type()) << what;
    EXPECT_EQ(j["name"], object.name()) << what;
    if (const auto* mesh = dynamic_cast<const host::PolygonObject*>(&object)) {
        ASSERT_EQ(j["points"].size(), mesh->points().size()) << what;
        for (size_t i = 0; i < mesh->points().size(); ++i) ExpectVector(j["points"][i], mesh->points()[i], what + " point");
        ASSERT_EQ(j["polygons"].size(), mesh->polygons().size()) << what;
        for (size_t i = 0; i < mesh->polygons().size(); ++i) {
            const TvPolygon& p = mesh->polygons()[i];
            // Four integers in braces become a JSON array of four, so the whole polygon is
            // compared at once, in the order a, b, c, d.
            EXPECT_EQ(j["polygons"][i], json({p.a, p.b, p.c, p.d})) << what << " polygon " << i;
        }
    } else {
        // An object that is no PolygonObject must leave the key out altogether; an empty array
        // would fail here.
        EXPECT_FALSE(j.contains("points")) << what;
    }
    ASSERT_EQ(j["tags"].size(), object.tags().size()) << what;
    for (size_t t = 0; t < object.tags().size(); ++t) {
        const host::Tag& tag = *object.tags()[t];
        const json& jt = j["tags"][t];
        EXPECT_EQ(jt["type"], tag.type());
        EXPECT_EQ(jt["name"], tag.name());
        if (const auto* uvw = dynamic_cast<const host::UVWTag*>(&tag)) {
            ASSERT_EQ(jt["uvw"].size(), uvw->quads().size());
            for (size_t i = 0; i < uvw->quads().size(); ++i) {
                const TvUVWQuad& q = uvw->quads()[i];
                // The corners are put in an array so that entry k of the dumped quad is held
                // against corner k, a first and d last.
                const TvVector c[4] = {q.a, q.b, q.c, q.d};
                for (size_t k = 0; k < 4; ++k) ExpectVector(jt["uvw"][i][k], c[k], what + " uvw");
            }
        } else if (const auto* s = dynamic_cast<const host::SelectionTag*>(&tag)) {
            // A selection is dumped as the flat list of its indices, so it is compared with
            // Indices() and not with ranges.
            EXPECT_EQ(jt["selected"].get<std::vector<int32_t>>(), s->select().Indices()) << what;
        } else if (const auto* phong = dynamic_cast<const host::PhongTag*>(&tag)) {
            EXPECT_EQ(jt["angle_limit"], phong->angle_limit);
            EXPECT_EQ(jt["angle"].get<double>(), static_cast<double>(phong->angle));
        }
    }
    ASSERT_EQ(j["children"].size(), object.children().size()) << what;
    for (size_t i = 0; i < object.children().size(); ++i)
        ExpectObject(j["children"][i], *object.children()[i], what + "/" + object.children()[i]->name());
}

TEST(SceneDump, HoldsTheContainerAndTheResultAsTheHostHoldsThem)
{
    const auto tree = tolvo_test::GrowInProcess();
    ASSERT_NE(tree.result, nullptr);
    // json::parse throws on malformed text, so a dump that is no JSON fails the test here, before
    // any value is looked at.
    const json dump = json::parse(host::io::SceneDumpText(tree.generator->container(), tree.result));

    const auto& values = tree.generator->container().values();
    // Equal sizes, together with every ID being found in the loop, prove that the dump has no keys
    // beyond those of the container.
    ASSERT_EQ(dump["container"].size(), values.size());
    for (const auto& [id, value] : values) {
        ASSERT_TRUE(dump["container"].contains(std::to_string(id))) << id;
        ExpectValue(dump["container"][std::to_string(id)], value, "container " + std::to_string(id));
    }
    EXPECT_EQ(dump["result"]["type"], TV_TYPE_NULL_OBJECT);
    ExpectObject(dump["result"], *tree.result, "result");
}

TEST(SceneDump, NumbersReadBackExactlyAndThoseJsonCannotHoldAreNull)
{
    host::Container c;
    c.Set(1, static_cast<TvReal>(0.1));
    c.Set(2, static_cast<TvReal>(1.0 / 3.0));
    c.Set(3, std::numeric_limits<TvReal>::quiet_NaN());
    c.Set(4, std::numeric_limits<TvReal>::infinity());
    c.Set(5, TvVector{static_cast<TvReal>(1e-7), -std::numeric_limits<TvReal>::infinity(), 2});
    // C3 A4 is the UTF-8 form of one letter and must pass through as it is. The quotes and the
    // line break need escaping in JSON, and the byte FF can occur nowhere in UTF-8.
    c.Set(6, std::string("Bl\xC3\xA4tter \"quoted\"\n\xFF"));
    c.Set(7, true);
    c.Set(8, int32_t{-3});
    const std::string text = host::io::SceneDumpText(c, nullptr);
    const json dump = json::parse(text);
    // The shortest form of the value the host holds: 0.1, or the exact value of the float 0.1
    // where the host's reals are single precision.
    const std::string shortest = host::io::ShortestText(static_cast<double>(static_cast<TvReal>(0.1)));
    // This searches the raw text because a parsed value could not tell 0.1 from a longer spelling
    // of the same double. The comma after the number makes sure that no further digits follow it.
    EXPECT_NE(text.find("\"1\": " + shortest + ","), std::string::npos) << text;
    // The expected value takes the same way through TvReal as the stored one, so the comparison
    // holds for single and double precision reals alike.
    EXPECT_EQ(dump["container"]["2"].get<double>(), static_cast<double>(static_cast<TvReal>(1.0 / 3.0)));
    EXPECT_TRUE(dump["container"]["3"].is_null());
    EXPECT_TRUE(dump["container"]["4"].is_null());
    EXPECT_EQ(dump["container"]["5"][0].get<double>(), static_cast<double>(static_cast<TvReal>(1e-7)));
    // Only the infinite component turns to null; its neighbours in the vector stay numbers.
    EXPECT_TRUE(dump["container"]["5"][1].is_null());
    EXPECT_EQ(dump["container"]["6"], "Bl\xC3\xA4tter \"quoted\"\n\xEF\xBF\xBD") << "a stray byte becomes U+FFFD";
    EXPECT_EQ(dump["container"]["7"], true);
    EXPECT_EQ(dump["container"]["8"], -3);
    EXPECT_TRUE(dump["result"].is_null());
}

TEST(SceneDump, RandomRealsReadBackToTheSameBits)
{
    host::Container c;
    uint64_t state = 88172645463325252ull;
    for (int32_t id = 0; id < 2000; ++id) {
        double d = BitsAsDouble(NextBits(state));
        // NextBits left the same pattern in state, so a NaN or infinity is replaced by a number
        // made from those bits. The largest state, about 1.8e19, gives about 1.8e-281, which is
        // finite.
        if (!std::isfinite(d)) d = static_cast<double>(state) * 1e-300;
        c.Set(id, static_cast<TvReal>(d));
    }
    const json dump = json::parse(host::io::SceneDumpText(c, nullptr));
    for (const auto& [id, value] : c.values()) {
        const json& j = dump["container"][std::to_string(id)];
        const double expected = static_cast<double>(std::get<TvReal>(value));
        // A finite double can still be infinite once it is held in a single-precision TvReal. The
        // dump has null there, from which get<double> would throw.
        if (!std::isfinite(expected)) continue;
        EXPECT_EQ(j.get<double>(), expected) << id;
    }
}

} // namespace

namespace {

// A tree whose arrays are long enough that the file is written in pieces made on threads:
// the file holds the same text as the dump made in one piece.
TEST(SceneDump, FileOfALargeTreeIsTheSameTextAsTheDump)
{
    const auto tree = tolvo_test::GrowInProcess({{"TREE_LEVELS", 6}, {"TREE_SEGMENTS", 6}, {"TREE_BRANCHES", 5}});
    ASSERT_NE(tree.result, nullptr);
    const auto* wood = dynamic_cast<const host::PolygonObject*>(tree.result->children()[0].get());
    ASSERT_NE(wood, nullptr);
    // Guards what the test rests on: with a smaller tree it could pass without the path for long
    // arrays having run.
    ASSERT_GT(wood->points().size(), 100000u) << "too small a tree to be written in pieces";
    tolvo_test::TempFolder dir;
    const std::string path = dir.File("tree.json");
    host::io::OutputFiles files;
    ASSERT_TRUE(host::io::WriteSceneDump(tree.generator->container(), tree.result, {path}, files).ok());
    // The file is read back only after Commit has succeeded, since WriteSceneDump is handed the
    // OutputFiles and the text is finished through it.
    std::string error;
    ASSERT_TRUE(files.Commit(&error)) << error;
    EXPECT_EQ(tolvo_test::ReadText(path), host::io::SceneDumpText(tree.generator->container(), tree.result));
}

} // namespace

namespace {

// Both forms of the dump's number text.
std::string JsonNumberText(double value)
{
    // Runs the appending and the buffer-writing function on the same value and expects one text
    // from both. What WriteJsonNumber returns marks the end of the text in the buffer, so no
    // terminating zero is relied on.
    std::string appended;
    host::io::AppendJsonNumber(appended, value);
    char written[host::io::kJsonNumberRoom];
    EXPECT_EQ(std::string(written, host::io::WriteJsonNumber(written, value)), appended) << appended;
    return appended;
}

std::string ToCharsText(double value)
{
    // Without a format, to_chars gives the shortest text that reads back to the same double, in
    // fixed or exponent form, whichever is shorter. Such a text has at most 24 characters, as in
    // -2.2250738585072014e-308, so 64 are ample.
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Whole numbers take a faster way than the shortest conversion: the text is the same, up to
// where the exponent form becomes the shorter one.
TEST(JsonNumber, IsTheShortestTextOfEveryDoubleAndNullWhereJsonHasNone)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The exponent form wins only where it is shorter: 100000 has six characters against five for
    // 1e+05, while 99999 and 123456 are shorter written out. The float 0.1 widened to double needs
    // all its 17 digits.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-7.0, "-7"},
        {99999.0, "99999"},
        {-99999.0, "-99999"},
        {100000.0, "1e+05"},
        {-100000.0, "-1e+05"},
        {123456.0, "123456"},
        {2147483648.0, "2147483648"},
        {1e16, "1e+16"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {5e-324, "5e-324"},
        {-2.2250738585072014e-308, "-2.2250738585072014e-308"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {inf, "null"},
        {-inf, "null"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(JsonNumberText(value), text);

    // The sweep crosses the points where the form changes, such as 100000 and 200000 with either
    // sign, and the halves take the way for numbers that are not whole. ASSERT stops at the first
    // mismatch instead of reporting hundreds of thousands.
    for (int32_t k = -300000; k <= 300000; ++k) {
        ASSERT_EQ(JsonNumberText(k), ToCharsText(k)) << k;
        ASSERT_EQ(JsonNumberText(k + 0.5), ToCharsText(k + 0.5)) << k;
    }
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 100000; ++i) {
        const double d = BitsAsDouble(NextBits(state));
        // to_chars spells NaN and infinity as words where the JSON writer gives null, so those
        // patterns are left out; the table above covers them.
        if (std::isfinite(d)) {
            ASSERT_EQ(JsonNumberText(d), ToCharsText(d)) << state;
        }
    }
}

// The reference text of a number of the dump, made the plain way.
std::string Reference(TvReal value)
{
    return std::isfinite(value) ? host::io::ShortestText(static_cast<double>(value)) : std::string("null");
}

std::string Reference(const TvVector& v) { return "[" + Reference(v.x) + ", " + Reference(v.y) + ", " + Reference(v.z) + "]"; }

// What a writer has told of its progress.
class Shown : public host::io::Progress {
public:
    using Progress::Progress;
    std::vector<uint64_t> done;

protected:
    // Keeps the first number of each call, in the order told; the second is not used.
    void Show(uint64_t d, uint64_t) override { done.push_back(d); }
};

// A polygon object whose arrays are long enough to be written in chunks on threads, with reals
// of every kind (whole, a few values over and over as UVs are, single precision, any double,
// -0, NaN and infinities) and a selection of many ranges: each array is the text of its
// elements one by one, in order, in the file as in the dump; the progress told rises to every
// polygon.
TEST(SceneDump, LongArraysAreTheTextOfTheirElementsInOrder)
{
    constexpr int32_t kPoints = 150000, kPolygons = 100000;
    uint64_t state = 88172645463325252ull;
    const auto next = [&state] { return NextBits(state); };
    const TvReal repeated[] = {0.875f, 0.8333333134651184, 1.0 / 3.0, 0.25, 0.1f};
    // The remainder of i by 7 picks the kind of real. Since 7 shares no factor with the 3 reals of
    // a vector or the 12 of a quad, every kind comes to stand in every position.
    const auto real = [&](size_t i) -> TvReal {
        const uint64_t r = next();
        switch (i % 7) {
        // Gives whole numbers from -200000 to 199999, on both sides of the change to exponent
        // form: a remainder of 300000 becomes 100000, which is written 1e+05.
        case 0: return static_cast<TvReal>(static_cast<int64_t>(r % 400000) - 200000);
        case 1: return repeated[r % 5];
        case 2: return static_cast<TvReal>(static_cast<float>(static_cast<double>(r % 2000000) / 3.7 - 3e5));
        case 3: {
            double d;
            std::memcpy(&d, &r, sizeof d);
            return static_cast<TvReal>(std::isfinite(d) ? d : 1.5);
        }
        // The two zeros compare equal but have different texts, 0 and -0.
        case 4: return r % 2 == 0 ? -0.0 : 0.0;
        case 5:
            if (r % 50 == 0) return std::numeric_limits<TvReal>::quiet_NaN();
            if (r % 50 == 1) return -std::numeric_limits<TvReal>::infinity();
            return static_cast<TvReal>(static_cast<double>(r % 1000) / 1000);
        // Shifting by 11 leaves 53 bits, as many as a double's significand holds, so the product
        // is an exact number from 0 up to but not including 1.
        default: return static_cast<TvReal>(static_cast<double>(r >> 11) * 0x1p-53);
        }
    };
    auto mesh = host::PolygonObject::Make(kPoints, kPolygons);
    ASSERT_NE(mesh, nullptr);
    mesh->set_name("mesh");
    size_t k = 0;
    // Braced initialisers are evaluated from left to right, so x, y and z take consecutive values
    // of k. The count runs on into the UVs below.
    for (TvVector& p : mesh->points().span()) p = {real(k++), real(k++), real(k++)};
    for (TvPolygon& p : mesh->polygons().span()) {
        // About one index in a hundred is moved down by kPoints and so becomes negative, from
        // -150000 to -1, to have minus signs in the polygon text. The expected text is made from
        // the stored polygons, not from the generator.
        const auto index = [&] { return static_cast<int32_t>(next() % kPoints) - (next() % 100 == 0 ? kPoints : 0); };
        p = {index(), index(), index(), index()};
    }
    auto uvw = host::UVWTag::Make(kPolygons);
    ASSERT_NE(uvw, nullptr);
    for (TvUVWQuad& q : uvw->quads().span())
        q = {{real(k++), real(k++), real(k++)},
             {real(k++), real(k++), real(k++)},
             {real(k++), real(k++), real(k++)},
             {real(k++), real(k++), real(k++)}};
    auto selection = std::make_unique<host::SelectionTag>();
    // Leaving out every third index gives 0, 1, 3, 4, 6, 7 and so on: 200000 indices in 100000
    // separate ranges of two.
    for (int32_t i = 0; i < 3 * kPolygons; ++i)
        if (i % 3 != 2) selection->select().Add(i);

    std::string points = "\"points\": [", polygons = "\"polygons\": [", quads = "\"uvw\": [", selected = "\"selected\": [";
    for (size_t i = 0; i < mesh->points().size(); ++i) points += (i == 0 ? "" : ", ") + Reference(mesh->points()[i]);
    for (size_t i = 0; i < mesh->polygons().size(); ++i) {
        const TvPolygon& p = mesh->polygons()[i];
        polygons += (i == 0 ? "[" : ", [") + std::to_string(p.a) + ", " + std::to_string(p.b) + ", " + std::to_string(p.c) +
                    ", " + std::to_string(p.d) + "]";
    }
    for (size_t i = 0; i < uvw->quads().size(); ++i) {
        const TvUVWQuad& q = uvw->quads()[i];
        quads +=
            (i == 0 ? "[" : ", [") + Reference(q.a) + ", " + Reference(q.b) + ", " + Reference(q.c) + ", " + Reference(q.d) + "]";
    }
    const std::vector<int32_t> indices = selection->select().Indices();
    for (size_t i = 0; i < indices.size(); ++i) selected += (i == 0 ? "" : ", ") + std::to_string(indices[i]);
    // The text that follows each array is part of what is searched for, so an array with extra
    // elements at its end is not found.
    points += "],\n";
    polygons += "],\n";
    quads += "]}";
    selected += "]}";

    // Both tags are moved into the mesh here and their variables must not be used afterwards,
    // which is why the expected texts are complete by now.
    mesh->AttachTag(std::move(uvw));
    mesh->AttachTag(std::move(selection));
    const host::Container container;
    const std::string text = host::io::SceneDumpText(container, mesh.get());
    EXPECT_NE(text.find(points), std::string::npos);
    EXPECT_NE(text.find(polygons), std::string::npos);
    EXPECT_NE(text.find(quads), std::string::npos);
    EXPECT_NE(text.find(selected), std::string::npos);

    tolvo_test::TempFolder dir;
    const std::string path = dir.File("mesh.json");
    host::io::OutputFiles files;
    Shown progress(kPolygons);
    ASSERT_TRUE(host::io::WriteSceneDump(container, mesh.get(), {path, &progress}, files).ok());
    std::string error;
    ASSERT_TRUE(files.Commit(&error)) << error;
    EXPECT_EQ(tolvo_test::ReadText(path), text);
    ASSERT_FALSE(progress.done.empty());
    EXPECT_TRUE(std::is_sorted(progress.done.begin(), progress.done.end()));
    // The last number told must be the full total of 100000, the one Shown was constructed with.
    EXPECT_EQ(progress.done.back(), static_cast<uint64_t>(kPolygons));
}

} // namespace
