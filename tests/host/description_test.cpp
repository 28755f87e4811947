// The object's description Otolvo.res as the host reads it, and the parser's answer to
// descriptions it cannot read.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/InProcess.h"
#include "Otolvo.h"
#include "host/plugin/Description.h"
#include "host/plugin/ResourceText.h"

namespace {

using host::ValueType;

// The build has to define TOLVO_TEST_PLUGIN_DIR as the plug-in's folder, without a slash at its
// end.
const std::string kFile = std::string(TOLVO_TEST_PLUGIN_DIR) + "/res/description/Otolvo.res";

// Throws the parser's own message when the file is refused, so the calling test fails with file,
// line and reason and never goes on with an empty description.
host::Description Load(std::string_view edition)
{
    std::string error;
    auto d = host::LoadDescription(kFile, edition, &error);
    if (!d) throw std::runtime_error(error);
    return *d;
}

// Every parameter of the object: ID, name, type, and the ID the plug-in's header gives it
// (-1 where this edition's header has none).
struct Row {
    int32_t id;
    const char* name;
    ValueType type;
    int32_t header_id;
};

// Takes the ID twice, once as the number written in the row and once from the plug-in's header, so
// the two can be compared. A name the header lacks does not compile.
#define ROW(id, NAME, type)                                                                                                      \
    Row { id, #NAME, ValueType::type, Otolvo::NAME }
#if TOLVO_EDITION == 120
// The header of edition 1.20 lacks these names, so the row must not mention Otolvo::NAME. The row
// itself stays, because a 1.20 build still checks the description as edition 2.00 reads it.
#define ROW200(id, NAME, type)                                                                                                   \
    Row { id, #NAME, ValueType::type, -1 }
#else
#define ROW200(id, NAME, type) ROW(id, NAME, type)
#endif

// A parameter added to the description needs a row here, as the number of rows is compared with
// the number of parameters. The order of the rows does not matter. ID 4020 has no row, so a
// parameter with that ID would fail the count.
const std::vector<Row> kRows = {
    ROW(999, TREE_VERSION, String),
    ROW(1000, TREE_LEVELS, Long),
    ROW(1001, TREE_MAX_DEPTH, Long),
    ROW(1002, TREE_BRANCHES, Long),
    ROW(1003, TREE_BRANCH_ANGLE, Real),
    ROW(1004, TREE_BRANCH_TWIST, Real),
    ROW(1005, TREE_LENGTH_FACTOR, Real),
    ROW(1006, TREE_RADIUS_FACTOR, Real),
    ROW(1007, TREE_LENGTH, Real),
    ROW(1008, TREE_RADIUS, Real),
    ROW(1009, TREE_MIN_RADIUS, Real),
    ROW(1010, TREE_SIDES, Long),
    ROW(1011, TREE_SEGMENTS, Long),
    ROW(1012, TREE_BEND_X, Real),
    ROW(1013, TREE_BEND_Z, Real),
    ROW(1014, TREE_JITTER, Real),
    ROW(1015, LEAF_SIZE, Real),
    ROW(1016, TREE_GRAVITY, Real),
    ROW(1017, LEAF_ALIGN, Real),
    ROW(1018, TREE_CONTINUOUS, Bool),
    ROW(1019, LEAF_STRETCH, Real),
    ROW(1020, TREE_SHOW_WOOD, Bool),
    ROW(1021, TREE_SHOW_LEAVES, Bool),
    ROW(1022, TREE_BARE_LEVELS, Long),
    ROW(1023, LEAF_ANGLE, Real),
    ROW(1024, LEAF_ROTATION, Real),
    ROW(1025, LEAF_SEGMENTS, Long),
    ROW(1026, LEAF_TWIST, Real),
    ROW(1027, LEAF_SCALE_BY_RADIUS, Bool),
    ROW(1028, LEAF_COUNT, Long),
    ROW(3000, TREE_BBOX_MIN, Vector),
    ROW(3001, TREE_BBOX_MAX, Vector),
    ROW200(4000, ROOT_LENGTH, Real),
    ROW200(4001, ROOT_RADIUS, Real),
    ROW200(4002, ROOT_LEVELS, Long),
    ROW200(4003, ROOT_BRANCHES, Long),
    ROW200(4004, ROOT_BRANCH_ANGLE, Real),
    ROW200(4005, ROOT_TWIST, Real),
    ROW200(4006, ROOT_LENGTH_FACTOR, Real),
    ROW200(4007, ROOT_RADIUS_FACTOR, Real),
    ROW200(4008, ROOT_SPREAD_ANGLE, Real),
    ROW200(4009, ROOT_SEGMENTS, Long),
    ROW200(4010, ROOT_BEND_X, Real),
    ROW200(4011, ROOT_BEND_Z, Real),
    ROW200(4012, ROOT_GRAVITY, Real),
    ROW200(4013, ROOT_JITTER, Real),
    ROW200(4014, ROOT_BARE_LEVELS, Long),
    ROW200(4015, ROOT_MAX_DEPTH, Long),
    ROW200(4016, ROOT_MIN_RADIUS, Real),
    ROW200(4017, ROOT_CONTINUOUS, Bool),
    ROW200(4018, ROOT_OFFSET, Real),
    ROW200(4019, ROOT_ENABLE, Bool),
    ROW200(4021, TREE_RND_LENGTH, Real),
    ROW200(4022, TREE_RND_ANGLE, Real),
    ROW200(4023, TREE_RND_TWIST, Real),
    ROW200(4024, TREE_RND_DROP, Real),
    ROW200(4025, LEAF_RND_ANGLE, Real),
    ROW200(4026, LEAF_RND_ROTATION, Real),
    ROW200(4027, LEAF_RND_DROP, Real),
    ROW200(4028, LEAF_RND_TWIST, Real),
    ROW200(4029, ROOT_RND_LENGTH, Real),
    ROW200(4030, ROOT_RND_ANGLE, Real),
    ROW200(4031, ROOT_RND_TWIST, Real),
    ROW200(4032, ROOT_RND_DROP, Real),
    ROW200(5000, TREE_SEED, Long),
    ROW200(5100, TREE_COLLAR, Real),
    ROW200(5101, TREE_COLLAR_LENGTH, Real),
    ROW200(5110, TREE_FLARE, Real),
    ROW200(5111, TREE_FLARE_HEIGHT, Real),
    ROW200(5112, TREE_FLARE_LOBES, Long),
};

// The complete set of parameters with UNIT DEGREE, checked in both directions: an angle missing
// here fails as surely as a listed one without the unit. TREE_RND_ANGLE (4022) and the other RND
// parameters are not in it, whatever their names suggest.
const std::set<int32_t> kAngles = {1003, 1004, 1012, 1013, 1023, 1024, 1026, 4004, 4005, 4008, 4010, 4011};
// TREE_VERSION and the two corners of the bounding box, again the complete set.
const std::set<int32_t> kReadOnly = {999, 3000, 3001};

// The highest ID of edition 1.20 is 3001 and the first one beyond it is 4000. A new parameter for
// both editions therefore needs an ID below 4000, or this rule has to change.
bool InEdition120(int32_t id) { return id < 4000; }

// Goes from the table to the description, then compares the counts, so that a parameter missing
// from either side is found.
TEST(Otolvo, HoldsEveryParameterWithItsTypeLabelAndHelp)
{
    const host::Description d = Load("2.00");
    EXPECT_EQ(d.name, "Otolvo");
    for (const Row& row : kRows) {
        const host::Parameter* p = d.Find(row.id);
        // Ends the test at the first missing parameter, since p is read from here on.
        ASSERT_NE(p, nullptr) << row.name;
        EXPECT_EQ(p->name, row.name);
        EXPECT_EQ(p->type, row.type) << row.name;
        EXPECT_FALSE(p->label.empty()) << row.name;
        EXPECT_FALSE(p->help.empty()) << row.name;
        // A help text that merely repeats the label does not count as help.
        EXPECT_NE(p->help, p->label) << row.name;
    }
    // The parser refuses an ID used twice and each row was found above, so equal counts mean that
    // nothing else is in the file.
    EXPECT_EQ(d.parameters.size(), kRows.size()) << "no parameter beyond these";
}

TEST(Otolvo, GivesThePlugInTheSameIdsAsTheHost)
{
    const host::Description d = tolvo_test::TolvoDescription();
    for (const Row& row : kRows) {
        // Rows made by ROW200 in a 1.20 build have no header ID to compare.
        if (row.header_id < 0) continue;
        EXPECT_EQ(row.header_id, row.id) << row.name;
        // Looked up by name this time, so two parameters that swapped their IDs are noticed even
        // though both IDs exist.
        const host::Parameter* p = d.FindByName(row.name);
        ASSERT_NE(p, nullptr) << row.name;
        EXPECT_EQ(p->id, row.id);
    }
}

// The first loop checks each row in both directions: those below 4000 are there, the others are
// not. The second also catches a parameter that has no row in the table.
TEST(Otolvo, Edition120LeavesOutRootsAndRandomness)
{
    const host::Description d = Load("1.20");
    for (const Row& row : kRows) EXPECT_EQ(d.Find(row.id) != nullptr, InEdition120(row.id)) << row.name;
    for (const host::Parameter& p : d.parameters) EXPECT_LT(p.id, 4000) << p.name;
}

TEST(Otolvo, ShowsAnglesInDegreesAndKeepsTheirRangesInRadians)
{
    const host::Description d = Load("2.00");
    for (const host::Parameter& p : d.parameters) {
        // Comparing the two truths covers both mistakes, an angle without the unit and a unit on
        // something that is no angle.
        EXPECT_EQ(p.unit == host::Unit::Degree, kAngles.count(p.id) == 1) << p.name;
        if (p.unit != host::Unit::Degree) continue;
        // Both limits are optional values and are dereferenced below, so an angle without a RANGE
        // must end the test here.
        ASSERT_TRUE(p.min && p.max) << p.name;
        for (double limit : {*p.min, *p.max}) {
            // A limit written in degrees comes back as a whole number: 90 is held as about 1.5708
            // and gives 90 again. A limit written in radians by mistake, say 1.5 held unconverted,
            // would give about 85.94 and fail.
            const double degrees = limit * 180 / 3.14159265358979323846;
            // At most one full turn either way. The 1e-12 leaves room for the rounding of 360
            // degrees.
            EXPECT_LE(std::fabs(limit), 2 * 3.14159265358979323846 + 1e-12) << p.name;
            EXPECT_NEAR(degrees, std::round(degrees), 1e-9) << p.name;
        }
    }
}

TEST(Otolvo, MarksOnlyWhatTheBuildWritesReadOnly)
{
    const host::Description d = Load("2.00");
    for (const host::Parameter& p : d.parameters) EXPECT_EQ(p.read_only, kReadOnly.count(p.id) == 1) << p.name;
}

// Offers no value the records cannot hold: at most 64 sides, levels not below 0, segments
// not below 1, and at most 1600 segment indices.
TEST(Otolvo, RangesStayInsideTheLimitsOfTheRecords)
{
    const host::Description d = Load("2.00");
    // Gives a parameter's limits, or 0 and 1e300 when it or its RANGE is missing. The EXPECT has
    // then already failed with the ID, and the huge maximum fails the upper checks below too,
    // without an empty optional being read.
    auto range = [&d](int32_t id) {
        const host::Parameter* p = d.Find(id);
        EXPECT_TRUE(p != nullptr && p->min && p->max) << id;
        return p != nullptr && p->min && p->max ? std::pair{*p->min, *p->max} : std::pair{0.0, 1e300};
    };
    EXPECT_GE(range(Otolvo::TREE_SIDES).first, 0);
    EXPECT_LE(range(Otolvo::TREE_SIDES).second, 64);
    // Levels and segments of the tree, then of the roots. The root IDs are written as numbers
    // because the header of edition 1.20 has no names for them. The largest product counts: 16
    // levels of 100 segments would just fit into 1600, 17 would not.
    for (const auto& [levels, segments] : {std::pair{1000, 1011}, std::pair{4002, 4009}}) {
        EXPECT_GE(range(levels).first, 0) << levels;
        EXPECT_GE(range(segments).first, 1) << segments;
        EXPECT_LE(range(levels).second * range(segments).second, 1600) << levels;
    }
    // The lengths of trunk and root may come close to zero but not reach it.
    for (int32_t length : {1007, 4000}) EXPECT_GE(range(length).first, 0.00001) << length;
}

// Compares two sources: the values a new object holds and the ranges of the description.
TEST(Otolvo, InitValuesLieInsideTheirRanges)
{
    auto g = tolvo_test::NewTolvo();
    for (const host::Parameter& p : tolvo_test::TolvoDescription().parameters) {
        // Skips parameters without a range and those the new object holds no value for, so the
        // default of 0 passed below is never what gets judged. Asking for the minimum alone is
        // enough, as a RANGE has to give both limits.
        if (!p.min || g->container().Find(p.id) == nullptr) continue;
        const double v = g->container().GetReal(p.id, 0);
        EXPECT_GE(v, *p.min) << p.name;
        EXPECT_LE(v, *p.max) << p.name;
    }
}

// Labels need to differ only within one group; the same label may stand in two groups. The set of
// keys is filled first, so that each parameter's group can be checked against the groups the file
// defines.
TEST(Otolvo, TellsEveryParameterOfAGroupApartByItsLabel)
{
    const host::Description d = Load("2.00");
    std::set<std::string> keys;
    for (const host::ParameterGroup& g : d.groups) {
        EXPECT_FALSE(g.label.empty()) << g.key;
        keys.insert(g.key);
    }
    std::map<std::string, std::set<std::string>> labels;
    for (const host::Parameter& p : d.parameters) {
        EXPECT_EQ(keys.count(p.group), 1u) << p.name;
        // insert() reports false when the label is already in the set of this group, which makes
        // the second parameter of a pair the one that is named.
        EXPECT_TRUE(labels[p.group].insert(p.label).second) << p.name << " shares the label '" << p.label << "'";
    }
}

// One text with the forms a file may use: CRLF line ends, a comment line and a trailing comment,
// an empty line, escaped quotes and backslashes, a letter outside ASCII, and a last line without a
// line end. It is read once for each edition.
TEST(Description, ReadsEveryAttribute)
{
    const std::string text = "# comment\r\n"
                             "DESCRIPTION Otest   # trailing comment\r\n"
                             "\r\n"
                             "GROUP main \"Main \\\"one\\\"\"\r\n"
                             "REAL 7 AN_ANGLE UNIT DEGREE RANGE -180 90 LABEL \"Angle\" HELP \"Back\\\\slash \xC3\xA4\"\r\n"
                             "LONG 8 COUNT RANGE 0 16 READONLY LABEL \"Count\" HELP \"How many.\"\r\n"
                             "VECTOR 9 WHERE UNIT LENGTH LABEL \"Where\" HELP \"A place.\" EDITION 2.00\r\n"
                             "BOOL 10 OLD LABEL \"Old\" HELP \"Only the older edition.\" EDITION 1.20";
    std::string error;
    const auto d = host::ParseDescription(text, "test.res", "2.00", &error);
    ASSERT_TRUE(d) << error;
    EXPECT_EQ(d->name, "Otest");
    ASSERT_EQ(d->groups.size(), 1u);
    EXPECT_EQ(d->groups[0].label, "Main \"one\"");
    ASSERT_EQ(d->parameters.size(), 3u) << "the parameter of the other edition is left out";
    const host::Parameter& angle = d->parameters[0];
    EXPECT_EQ(angle.unit, host::Unit::Degree);
    // Compared exactly, so the expected value is worked out as degrees times (pi / 180).
    // Multiplying by pi first and dividing afterwards could differ in the last bit.
    EXPECT_EQ(*angle.min, -180 * (3.14159265358979323846 / 180.0));
    EXPECT_EQ(*angle.max, 90 * (3.14159265358979323846 / 180.0));
    EXPECT_EQ(angle.help, "Back\\slash \xC3\xA4");
    EXPECT_EQ(angle.group, "main");
    EXPECT_TRUE(d->parameters[1].read_only);
    EXPECT_EQ(*d->parameters[1].max, 16);
    EXPECT_EQ(d->parameters[2].unit, host::Unit::Length);
    // Without a RANGE the limits stay unset; they do not become 0.
    EXPECT_FALSE(d->parameters[2].min);

    const auto old = host::ParseDescription(text, "test.res", "1.20", &error);
    ASSERT_TRUE(old) << error;
    // Also three, as in 2.00, because one parameter goes and another comes. The count alone could
    // not tell the editions apart, so the two lookups below do.
    EXPECT_EQ(old->parameters.size(), 3u);
    EXPECT_NE(old->Find(10), nullptr);
    EXPECT_EQ(old->Find(9), nullptr);
}

// An attribute ending in _IN holds for the named edition and wins there over the plain one. LEVELS
// writes the plain form first and JITTER mostly the _IN form first, so the result must not depend
// on their order.
TEST(Description, ReadsTheTableOfEachEdition)
{
    const std::string text =
        "DESCRIPTION Otest\n"
        "GROUP main \"Main\"\n"
        "LONG 1 LEVELS INIT 4 INIT_IN 1.20 5 FALLBACK KEPT FALLBACK_IN 1.20 4 INTO Tolvo START 4 START_IN 1.20 3 LABEL \"a\" "
        "HELP \"b\"\n"
        "REAL 2 JITTER FALLBACK_IN 1.20 0.2 INTO_IN 1.20 Tolvo FALLBACK 0.8 INTO loose INIT 0.25 LABEL \"a\" HELP \"b\"\n"
        "BOOL 3 SCALE FALLBACK false INTO TolvoRoots LABEL \"a\" HELP \"b\"\n"
        "STRING 4 NAME READONLY LABEL \"a\" HELP \"b\"\n";
    std::string error;
    const auto now = host::ParseDescription(text, "test.res", "2.00", &error);
    ASSERT_TRUE(now) << error;
    const host::Parameter& levels = now->parameters[0];
    EXPECT_EQ(std::get<int32_t>(*levels.init), 4);
    // FALLBACK KEPT is a flag and no value, so the value itself stays unset.
    EXPECT_FALSE(levels.fallback);
    EXPECT_TRUE(levels.fallback_kept);
    EXPECT_EQ(levels.into, "Tolvo");
    const host::Parameter& jitter = now->parameters[1];
    // Expected values are made TvReal first, so that a number without an exact binary form, such
    // as 0.8, is compared in the precision it is stored in.
    EXPECT_EQ(std::get<TvReal>(*jitter.init), TvReal(0.25));
    EXPECT_EQ(std::get<TvReal>(*jitter.fallback), TvReal(0.8));
    EXPECT_EQ(jitter.into, "loose");
    EXPECT_FALSE(now->parameters[2].init);
    // A fallback of false is still a fallback. The optional has to hold a value, which is a
    // different thing from having none.
    EXPECT_EQ(std::get<bool>(*now->parameters[2].fallback), false);
    EXPECT_EQ(now->parameters[2].into, "TolvoRoots");
    // A parameter that gives none of these attributes has no start value, no fallback and an empty
    // record name.
    EXPECT_FALSE(now->parameters[3].init || now->parameters[3].fallback || !now->parameters[3].into.empty());

    const auto old = host::ParseDescription(text, "test.res", "1.20", &error);
    ASSERT_TRUE(old) << error;
    // The same text read for 1.20: INIT_IN replaces 4 by 5, and the number in FALLBACK_IN replaces
    // KEPT, so the value is set and the flag is off.
    EXPECT_EQ(std::get<int32_t>(*old->parameters[0].init), 5);
    EXPECT_EQ(std::get<int32_t>(*old->parameters[0].fallback), 4);
    EXPECT_FALSE(old->parameters[0].fallback_kept);
    EXPECT_EQ(std::get<TvReal>(*old->parameters[1].fallback), TvReal(0.2));
    // INTO_IN gives Tolvo here, where the plain INTO gave loose.
    EXPECT_EQ(old->parameters[1].into, "Tolvo");
}

// Descriptions the host refuses, with the line it names and what it says.
struct BadCase {
    // Used as the test's name, so it must be unique and made of letters and digits.
    const char* what;
    std::string body; // follows "DESCRIPTION Obad\nGROUP g \"G\"\n" unless it begins with '!'
    int line;
    // A part of the message is enough, so the rest of its wording may change.
    const char* says;
};

// GoogleTest finds this by its name and the type of its argument, so it has to stay in the
// namespace of BadCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.what; }

class Malformed : public ::testing::TestWithParam<BadCase> {};

TEST_P(Malformed, IsRefusedWithFileLineAndReason)
{
    const BadCase& c = GetParam();
    // rfind with position 0 asks whether the body begins with '!'. The mark is cut off, so a body
    // of "!" alone stands for an empty file.
    const std::string text = c.body.rfind('!', 0) == 0 ? c.body.substr(1) : "DESCRIPTION Obad\nGROUP g \"G\"\n" + c.body;
    std::string error;
    EXPECT_FALSE(host::ParseDescription(text, "bad.res", "2.00", &error));
    const std::string where = "bad.res:" + std::to_string(c.line) + ": ";
    EXPECT_EQ(error.rfind(where, 0), 0u) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
}

// The label and help that every parameter must have. Cases add it so that the fault they are about
// is the only one in the text.
const std::string kOk = " LABEL \"a\" HELP \"b\"";

INSTANTIATE_TEST_SUITE_P(
    Texts, Malformed,
    ::testing::Values(
        BadCase{"UnknownStatement", "FLOAT 1 A" + kOk + "\n", 3, "unknown statement 'FLOAT'"},
        BadCase{"UnclosedText", "LONG 1 A LABEL \"a HELP b\n", 3, "not closed"},
        BadCase{"BadEscape", "LONG 1 A LABEL \"a\\n\" HELP \"b\"\n", 3, "escape"},
        BadCase{"IdNotANumber", "LONG x A" + kOk + "\n", 3, "'x' is not a parameter ID"},
        BadCase{"IdZero", "LONG 0 A" + kOk + "\n", 3, "not a parameter ID"},
        BadCase{"IdNegative", "LONG -5 A" + kOk + "\n", 3, "not a parameter ID"},
        BadCase{"IdTooLarge", "LONG 4294967296 A" + kOk + "\n", 3, "not a parameter ID"},
        BadCase{"IdFraction", "LONG 1.5 A" + kOk + "\n", 3, "not a parameter ID"},
        BadCase{"IdQuoted", "LONG \"1\" A" + kOk + "\n", 3, "not a parameter ID"},
        BadCase{"NoIdNorName", "LONG\n", 3, "takes an ID and a name"},
        BadCase{"NameInLowerCase", "LONG 1 levels" + kOk + "\n", 3, "not a parameter name"},
        BadCase{"DuplicateId", "LONG 1 A" + kOk + "\n\nREAL 1 B" + kOk + "\n", 5, "parameter ID 1 is used twice"},
        BadCase{"DuplicateIdInAnotherEdition", "LONG 1 A" + kOk + " EDITION 1.20\nREAL 1 B" + kOk + " EDITION 2.00\n", 4,
                "parameter ID 1 is used twice"},
        BadCase{"DuplicateName", "LONG 1 A" + kOk + "\nREAL 2 A" + kOk + "\n", 4, "parameter name A is used twice"},
        BadCase{"MissingLabel", "LONG 1 A HELP \"b\"\n", 3, "A needs a LABEL and a HELP"},
        BadCase{"MissingHelp", "LONG 1 A LABEL \"a\"\n", 3, "A needs a LABEL and a HELP"},
        BadCase{"LabelWithoutText", "LONG 1 A HELP \"b\" LABEL\n", 3, "LABEL takes a text"},
        BadCase{"RangeMinAboveMax", "LONG 1 A RANGE 5 1" + kOk + "\n", 3, "minimum of RANGE is above its maximum"},
        BadCase{"RangeOneNumber", "LONG 1 A" + kOk + " RANGE 5\n", 3, "RANGE takes a minimum and a maximum"},
        BadCase{"RangeNotNumbers", "REAL 1 A RANGE low high" + kOk + "\n", 3, "RANGE takes two numbers"},
        BadCase{"RangeNotFinite", "REAL 1 A RANGE nan 1" + kOk + "\n", 3, "RANGE takes two numbers"},
        BadCase{"RangeOnBool", "BOOL 1 A RANGE 0 1" + kOk + "\n", 3, "only LONG and REAL take a RANGE"},
        BadCase{"RangeFractionOnLong", "LONG 1 A RANGE 0 1.5" + kOk + "\n", 3, "whole numbers"},
        BadCase{"UnknownUnit", "REAL 1 A UNIT FOOT" + kOk + "\n", 3, "unknown unit 'FOOT'"},
        BadCase{"AngleOnLong", "LONG 1 A UNIT DEGREE" + kOk + "\n", 3, "only a REAL can be an angle"},
        BadCase{"UnknownEdition", "LONG 1 A" + kOk + " EDITION 3.00\n", 3, "unknown edition '3.00'"},
        BadCase{"UnknownAttribute", "LONG 1 A COLOR red" + kOk + "\n", 3, "unknown attribute 'COLOR'"},
        BadCase{"TextWithoutAttribute", "LONG 1 A \"loose\"" + kOk + "\n", 3, "text without an attribute"},
        BadCase{"InitNotOfTheType", "LONG 1 A INIT 1.5" + kOk + "\n", 3, "'1.5' is no LONG value"},
        BadCase{"InitBoolAsNumber", "BOOL 1 A INIT 1" + kOk + "\n", 3, "'1' is no BOOL value"},
        BadCase{"InitNotFinite", "REAL 1 A INIT inf" + kOk + "\n", 3, "'inf' is no REAL value"},
        BadCase{"InitOnAString", "STRING 1 A INIT 1" + kOk + "\n", 3, "only BOOL, LONG and REAL"},
        BadCase{"InitWithoutValue", "LONG 1 A" + kOk + " INIT\n", 3, "INIT takes a value"},
        BadCase{"InitOutsideTheRange", "LONG 1 A RANGE 1 16 INIT 0" + kOk + "\n", 3, "outside its RANGE"},
        BadCase{"InitOfAnotherEditionBad", "LONG 1 A INIT_IN 1.20 x" + kOk + "\n", 3, "'x' is no LONG value"},
        BadCase{"InitOfAnUnknownEdition", "LONG 1 A INIT_IN 3.00 1" + kOk + "\n", 3, "unknown edition '3.00'"},
        BadCase{"FallbackQuoted", "LONG 1 A FALLBACK \"1\"" + kOk + "\n", 3, "without quotes"},
        BadCase{"IntoUnknownRecord", "LONG 1 A FALLBACK 1 INTO Blatt" + kOk + "\n", 3, "INTO takes Tolvo, TolvoRoots or loose"},
        BadCase{"StartNotOfTheType", "BOOL 1 A FALLBACK true INTO Tolvo START 2" + kOk + "\n", 3, "'2' is no BOOL value"},
        BadCase{"StartWithoutInto", "LONG 1 A START 2" + kOk + "\n", 3, "has a START but is copied INTO no record"},
        BadCase{"IntoWithoutFallback", "LONG 1 A INTO Tolvo" + kOk + "\n", 3, "has no FALLBACK"},
        BadCase{"StatementIsAText", "\"GROUP\" h \"H\"\n", 3, "must begin with a word"},
        BadCase{"ParameterBeforeGroup", "!DESCRIPTION Obad\nLONG 1 A" + kOk + "\n", 2, "must follow a GROUP"},
        BadCase{"GroupWithoutLabel", "GROUP h\n", 3, "GROUP takes a key and a label"},
        BadCase{"GroupTwice", "GROUP g \"Again\"\n", 3, "group 'g' is defined twice"},
        BadCase{"GroupFirst", "!GROUP g \"G\"\nDESCRIPTION Obad\n", 1, "must begin with DESCRIPTION"},
        BadCase{"SecondDescription", "DESCRIPTION Oother\n", 3, "a second DESCRIPTION"},
        BadCase{"DescriptionWithoutName", "!DESCRIPTION\n", 1, "DESCRIPTION takes one name"},
        BadCase{"DescriptionWithTwoNames", "!DESCRIPTION Oa Ob\n", 1, "DESCRIPTION takes one name"},
        BadCase{"Empty", "!", 1, "no DESCRIPTION"}, BadCase{"OnlyComments", "!# one\n# two\n", 3, "no DESCRIPTION"},
        BadCase{"NotUtf8", "LONG 1 A" + kOk + "\nLONG 2 B LABEL \"\xE4\" HELP \"b\"\nLONG 3 C" + kOk + "\n", 4, "UTF-8"},
        BadCase{"NotUtf8Comment", "# caf\xE9\n", 3, "UTF-8"},
        BadCase{"NotUtf8OnTheFirstLine", "!DESCRIPTION O\xFF\n", 1, "UTF-8"}),
    [](const auto& test) { return std::string(test.param.what); });

// No text was read, so there is no line to name and only the path is looked for.
TEST(Description, AFileThatCannotBeReadIsNamed)
{
    std::string error;
    EXPECT_FALSE(host::LoadDescription("/nonexistent/Onothing.res", "2.00", &error));
    EXPECT_NE(error.find("/nonexistent/Onothing.res"), std::string::npos) << error;
}

// The malformed cases parse a text under a made-up name. Here the same kind of error goes through
// LoadDescription, which has to put the path it was given in front.
TEST(Description, ALoadedFileIsNamedInItsErrors)
{
    const std::string path = ::testing::TempDir() + "Obroken.res";
    {
        // The block closes the stream, so the whole text is on disk before it is loaded.
        std::ofstream out(path, std::ios::binary);
        // The parameter on the third line has no HELP, hence the ":3: " expected below.
        out << "DESCRIPTION Obroken\nGROUP g \"G\"\nLONG 1 A LABEL \"a\"\n";
    }
    std::string error;
    EXPECT_FALSE(host::LoadDescription(path, "2.00", &error));
    EXPECT_EQ(error.rfind(path + ":3: ", 0), 0u) << error;
}

// The words and texts of one line of a resource file, or why it has none.
TEST(ResourceText, LinesSplitIntoWordsAndTexts)
{
    using Tokens = std::vector<std::pair<std::string, bool>>; // text, quoted
    // The quoted flag is what lets the parser tell the ID 1 from the text "1". Quotes end a word
    // even without a space, so a"b"c gives three tokens, and "" gives one token with no
    // characters. A '#' starts a comment outside quotes, also in the middle of a word, but is an
    // ordinary character inside them. Tabs and a carriage return at the end separate like spaces.
    const struct {
        std::string line;
        bool ok;
        Tokens tokens;
        std::string what;
    } cases[] = {
        {"", true, {}, ""},
        {"  \t\r", true, {}, ""},
        {"LONG 1 A", true, {{"LONG", false}, {"1", false}, {"A", false}}, ""},
        {"\tLONG\t\t1\r", true, {{"LONG", false}, {"1", false}}, ""},
        {"A # B \"c\"", true, {{"A", false}}, ""},
        {"A#B", true, {{"A", false}}, ""},
        {"LABEL \"two words\"", true, {{"LABEL", false}, {"two words", true}}, ""},
        {"a\"b\"c", true, {{"a", false}, {"b", true}, {"c", false}}, ""},
        {"\"\"", true, {{"", true}}, ""},
        {"\"say \\\"hi\\\" \\\\ # not a comment\"", true, {{"say \"hi\" \\ # not a comment", true}}, ""},
        {"\"Bl\xC3\xA4tter\"", true, {{"Bl\xC3\xA4tter", true}}, ""},
        {"A \"open", false, {}, "a text is not closed with \""},
        {"\"ends in \\", false, {}, "a text may only escape \\\" and \\\\"},
        {"\"bad \\n\"", false, {}, "a text may only escape \\\" and \\\\"},
    };
    for (const auto& c : cases) {
        std::vector<host::Token> tokens;
        std::string what;
        EXPECT_EQ(host::Tokenize(c.line, tokens, what), c.ok) << c.line;
        // Compared for good lines too, where the reason has to stay empty.
        EXPECT_EQ(what, c.what) << c.line;
        // What a refused line leaves in tokens is not part of the promise, so it is not compared.
        if (!c.ok) continue;
        Tokens got;
        // Copied into pairs because these can be compared with == and printed by GoogleTest when
        // they differ.
        for (const host::Token& t : tokens) got.emplace_back(t.text, t.quoted);
        EXPECT_EQ(got, c.tokens) << c.line;
    }
}

} // namespace
