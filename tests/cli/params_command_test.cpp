// `tolvo params`: every parameter of the description, with the value a new object starts with.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/InProcess.h"
#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"

#include <ostream>

namespace {

using tolvo_test::RunProgram;
using tolvo_test::TolvoExecutable;

// Checks the printed table against the description linked into the test, so a parameter added to
// the description has to turn up in the table as well.
TEST(Params, TableListsEveryParameterWithItsIdAndLabel)
{
    const auto run = RunProgram({TolvoExecutable(), "params"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const host::Parameter& p : tolvo_test::TolvoDescription().parameters) {
        // The newline ties the id to the start of a line and the blank ends it, so 1000 is found
        // neither inside 11000 nor at the start of 10001.
        const size_t at = run.out.find("\n" + std::to_string(p.id) + " ");
        // Has to stop the test: with npos, at + 1 wraps round to 0 and the checks below would look
        // at the first line of the output instead.
        ASSERT_NE(at, std::string::npos) << p.name;
        // Takes the text between two newlines. If the row is the last one and no newline follows,
        // the length comes out far too large and substr cuts it at the end of the output.
        const std::string line = run.out.substr(at + 1, run.out.find('\n', at + 1) - at - 1);
        // The blanks on both sides keep TREE_LENGTH from being found in the row of
        // TREE_LENGTH_FACTOR.
        EXPECT_NE(line.find(" " + p.name + " "), std::string::npos) << line;
        EXPECT_NE(line.find(p.label), std::string::npos) << line;
    }
    EXPECT_NE(run.out.find("42\u00B0"), std::string::npos) << "the branch angle's default in degrees";
}

// Compares what the program prints with a description and a new object made in the test's own
// process. Entries are matched by position, so the list has to keep the order of the description.
TEST(Params, JsonListsTheDescriptionAndTheDefaultsOfANewObject)
{
    const auto run = RunProgram({TolvoExecutable(), "params", "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto list = nlohmann::json::parse(run.out);
    const host::Description& description = tolvo_test::TolvoDescription();
    // Guards the loop, which uses the same index for the list and for the description's
    // parameters.
    ASSERT_EQ(list.size(), description.parameters.size());
    const auto object = tolvo_test::NewTolvo();
    for (size_t i = 0; i < list.size(); ++i) {
        const host::Parameter& p = description.parameters[i];
        // The entry is constant, and looking up a missing key in a constant JSON object is not
        // defined. The program therefore has to write each key read below, with null where there
        // is no value.
        const auto& entry = list[i];
        EXPECT_EQ(entry["id"], p.id);
        EXPECT_EQ(entry["name"], p.name);
        EXPECT_EQ(entry["type"], host::TypeName(p.type));
        EXPECT_EQ(entry["read_only"], p.read_only);
        if (p.min) EXPECT_EQ(entry["min"].get<double>(), *p.min) << p.name;
        else EXPECT_TRUE(entry["min"].is_null()) << p.name;
        // What a new object holds is the description's Init value, and both are listed.
        const host::Value* value = object->container().Find(p.id);
        // Holds in both directions: a parameter with an Init value is present in a new object, and
        // one without is absent from it.
        EXPECT_EQ(value != nullptr, p.init.has_value()) << p.name;
        if (value != nullptr && p.init) {
            EXPECT_EQ(entry["init"], entry["default"]) << p.name;
        }
        EXPECT_EQ(entry["fallback"].is_null(), !p.fallback) << p.name;
        EXPECT_EQ(entry["fallback_kept"], p.fallback_kept) << p.name;
        // The type held in the container decides how default is read. A parameter the object does
        // not hold has to be listed with null, not with its fallback or a zero.
        if (value == nullptr) {
            EXPECT_TRUE(entry["default"].is_null()) << p.name;
        } else if (const auto* r = std::get_if<TvReal>(value)) {
            // Compared with the stored real as it is, so angles stay in radians here, unlike in
            // the table: 42 degrees is listed as about 0.733. Widening a float to double is exact,
            // so no tolerance is needed.
            EXPECT_EQ(entry["default"].get<double>(), static_cast<double>(*r)) << p.name;
        } else if (const auto* l = std::get_if<int32_t>(value)) {
            EXPECT_EQ(entry["default"].get<int64_t>(), *l) << p.name;
        } else if (const auto* b = std::get_if<bool>(value)) {
            EXPECT_EQ(entry["default"].get<bool>(), *b) << p.name;
        }
    }
}

} // namespace

namespace {

// One call of `tolvo params` with names. An entry of lines is searched for together with the
// newline after it, an entry of absent as a bare piece of text anywhere in the output.
struct DetailCase {
    const char* name;
    std::vector<std::string> asked;  // after "tolvo params"
    std::vector<std::string> lines;  // each a line of the output
    std::vector<std::string> absent; // not in the output

    friend std::ostream& operator<<(std::ostream& out, const DetailCase& c) { return out << c.name; }
};

class ParamsDetail : public ::testing::TestWithParam<DetailCase> {};

// One parameter of each type in full, in the units --set takes, with what enables it as the
// object itself answers.
TEST_P(ParamsDetail, PrintsTheParameterInFull)
{
    const DetailCase& c = GetParam();
    std::vector<std::string> args{TolvoExecutable(), "params"};
    args.insert(args.end(), c.asked.begin(), c.asked.end());
    const auto run = RunProgram(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // The added newline means the text has to reach the end of its line, so "range      0 to 1600"
    // would not match a line that goes on. The start is not tied down unless the entry itself
    // begins with a newline.
    for (const std::string& line : c.lines) EXPECT_NE(run.out.find(line + "\n"), std::string::npos) << line << "\n" << run.out;
    for (const std::string& text : c.absent) EXPECT_EQ(run.out.find(text), std::string::npos) << text << "\n" << run.out;
}

// The first row asks in lower case and expects the name as the description spells it. TREE_RADIUS
// has an Init of 10 and a Fallback of 45, so mixing up the two would show. In the last row the
// newline before TREE_LEVELS means that some output precedes it, which puts it after LEAF_COUNT,
// as asked.
INSTANTIATE_TEST_SUITE_P(
    Types, ParamsDetail,
    ::testing::Values(DetailCase{"whole_number_enabled_by_a_bool",
                                 {"tree_max_depth"},
                                 {"TREE_MAX_DEPTH: Maximum depth", "  ID         1001", "  group      Branches",
                                  "  type       whole number", "  range      0 to 1600",
                                  "  Init       16 (what a new object starts with)", "  enabled    while TREE_CONTINUOUS is on"},
                                 {"edition"}},
                      DetailCase{"angle_in_degrees",
                                 {"TREE_BRANCH_ANGLE"},
                                 {"  How far a branch leans away from its parent.", "  range      -180\u00B0 to 180\u00B0",
                                  "  Init       42\u00B0 (what a new object starts with)", "  enabled    always"},
                                 {}},
                      // Without an Init value (the complaint was a bare dash), and enabled by a whole number.
                      DetailCase{"bool_without_init",
                                 {"LEAF_SCALE_BY_RADIUS"},
                                 {"  type       bool: true or false (also on/off or 1/0)",
                                  "  Init       none: a new object holds no value, and a build takes the fallback",
                                  "  Fallback   false (what a build takes when the object holds no value)",
                                  "  enabled    while LEAF_SEGMENTS is not 0"},
                                 {"\u2014"}},
                      DetailCase{"length",
                                 {"TREE_RADIUS"},
                                 {"  type       length, in the host's units", "  range      0 to 100000",
                                  "  Init       10 (what a new object starts with)",
                                  "  Fallback   45 (what a build takes when the object holds no value)"},
                                 {}},
                      DetailCase{"read_only_vector",
                                 {"TREE_BBOX_MIN"},
                                 {"  type       vector: x,y,z", "  set by     the object itself (read-only)"},
                                 {"Init", "Fallback", "enabled"}},
                      DetailCase{"fallback_kept_from_the_build_before",
                                 {"TREE_LEVELS"},
                                 {TOLVO_EDITION == 120
                                      ? "  Fallback   4 (what a build takes when the object holds no value)"
                                      : "  Fallback   kept: a build that finds no value keeps the one the build before it used"},
                                 {}},
                      DetailCase{"several_in_the_order_given",
                                 {"LEAF_COUNT", "TREE_LEVELS"},
                                 {"LEAF_COUNT: Leaves per ring", "\nTREE_LEVELS: Levels"},
                                 {}}),
    [](const auto& test) { return test.param.name; });

// Both mistakes end with exit code 2. The misspelt name has two letters swapped and still has to
// bring up the right suggestion.
TEST(Params, UnknownNameOrTwoListingsAtOnceIsAUsageError)
{
    const auto unknown = RunProgram({TolvoExecutable(), "params", "TREE_LEVLES"});
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_NE(unknown.err.find("unknown parameter TREE_LEVLES; did you mean TREE_LEVELS?"), std::string::npos) << unknown.err;
    const auto both = RunProgram({TolvoExecutable(), "params", "--values", "--json"});
    EXPECT_EQ(both.exit_code, 2);
    EXPECT_NE(both.err.find("give NAME..., --values or --json, not two of them"), std::string::npos) << both.err;
}

// --values prints a parameters file that grows the tree a new object grows.
TEST(Params, ValuesAreAParametersFileOfTheDefaultTree)
{
    tolvo_test::TempFolder dir;
    const auto values = RunProgram({TolvoExecutable(), "params", "--values"});
    ASSERT_EQ(values.exit_code, 0) << values.err;
    // ordered_json keeps the keys as they stand in the file. The plain json type sorts them by
    // name, and the check of the first key below would then say nothing about the order written.
    const auto file = nlohmann::ordered_json::parse(values.out);
    EXPECT_EQ(file["TREE_BRANCH_ANGLE"], 42) << "angles in degrees";
    EXPECT_EQ(file.begin().key(), tolvo_test::TolvoDescription().parameters.front().name) << "in the description's order";
    const std::string path = dir.Write("values.json", values.out);
    const auto from_values = RunProgram({TolvoExecutable(), "grow", "--params", path, "-o", dir.File("a.json")});
    const auto plain = RunProgram({TolvoExecutable(), "grow", "-o", dir.File("b.json")});
    ASSERT_EQ(from_values.exit_code, 0) << from_values.err;
    ASSERT_EQ(plain.exit_code, 0) << plain.err;
    // The two dumps are compared as text, so the stored parameters have to agree to the last digit
    // and not only the shape of the tree. This depends on the file's degrees reading back to the
    // same radians.
    EXPECT_EQ(tolvo_test::ReadText(dir.File("a.json")), tolvo_test::ReadText(dir.File("b.json")));
}

} // namespace
