// Values of --set and of parameters files, checked against the object's description.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "app/CliError.h"
#include "tests/support/InProcess.h"
#include "app/ParameterValue.h"

// Values compare as a whole; a vector by its three components.
inline bool operator==(const TvVector& a, const TvVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

namespace {

using tolvo_cli::CliError;
using tolvo_cli::ValueFromJson;
using tolvo_cli::ValueFromText;

// Looks a parameter up by its exact name in the description. A misspelt name in a table row ends
// in a std::runtime_error, which the catch clauses for CliError below do not take, so it cannot
// pass for a refused value. The reference points into the description that TolvoDescription()
// returns.
const host::Parameter& Named(const char* name)
{
    const host::Parameter* p = tolvo_test::TolvoDescription().FindByName(name);
    if (p == nullptr) throw std::runtime_error(std::string("no parameter ") + name);
    return *p;
}

// The expected angles are computed as degrees * (kPi / 180) in double and only then narrowed to
// TvReal. They are compared without a tolerance, so the grouping matters: (30 * kPi) / 180 may
// round differently in the last bit.
constexpr double kPi = 3.14159265358979323846;

// One accepted text. The type held by expected counts as much as its number: int32_t for a whole
// number, TvReal for a real or an angle, bool for a switch. Angles are expected in radians,
// whatever unit the text uses.
struct Good {
    const char* name;
    const char* parameter;
    const char* text;
    host::Value expected;

    // GoogleTest prints the parameter of a failed case with this operator; without it the struct
    // would appear as raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Good& c) { return out << c.name; }
};

class GoodText : public ::testing::TestWithParam<Good> {};

TEST_P(GoodText, BecomesTheParametersValue)
{
    const Good& c = GetParam();
    // Equal means the same held type and exactly the same value, so "5.0" for TREE_LEVELS has to
    // come back as the int32_t 5 and not as a real 5.0.
    EXPECT_EQ(ValueFromText(Named(c.parameter), c.text), c.expected);
}

// The lambda turns name into the last part of the test's name, so names have to be unique and made
// of letters, digits and underscores. As an example of the conversion, " -12.5 deg " gives about
// -0.218166 radians, while "0.5rad" stays 0.5. The rows for -180DEG and 360 show that the ends of
// a range belong to it.
INSTANTIATE_TEST_SUITE_P(
    Values, GoodText,
    ::testing::Values(
        Good{"whole_number", "TREE_LEVELS", "5", int32_t{5}}, Good{"whole_number_with_point", "TREE_LEVELS", "5.0", int32_t{5}},
        Good{"whole_number_with_plus", "TREE_SIDES", "+8", int32_t{8}},
        Good{"real", "TREE_LENGTH", "115.5", static_cast<TvReal>(115.5)},
        Good{"real_exponent", "TREE_GRAVITY", "4e-2", static_cast<TvReal>(0.04)},
        // Angles in the degrees `tolvo params` shows, whichever way they are written.
        Good{"angle_plain_is_degrees", "TREE_BRANCH_ANGLE", "30", static_cast<TvReal>(30 * (kPi / 180))},
        Good{"angle_in_deg", "TREE_BRANCH_ANGLE", "30deg", static_cast<TvReal>(30 * (kPi / 180))},
        Good{"angle_with_degree_sign", "TREE_BRANCH_ANGLE", "30\u00B0", static_cast<TvReal>(30 * (kPi / 180))},
        Good{"angle_with_blank_before_unit", "TREE_BEND_X", " -12.5 deg ", static_cast<TvReal>(-12.5 * (kPi / 180))},
        Good{"angle_in_radians", "TREE_BRANCH_ANGLE", "0.5rad", static_cast<TvReal>(0.5)},
        Good{"angle_in_radians_upper_case", "LEAF_TWIST", "-1.25RAD", static_cast<TvReal>(-1.25)},
        Good{"angle_at_the_end_of_its_range", "TREE_BRANCH_ANGLE", "-180DEG", static_cast<TvReal>(-180 * (kPi / 180))},
        Good{"angle_plain_at_the_end_of_its_range", "TREE_BEND_Z", "360", static_cast<TvReal>(360 * (kPi / 180))},
        Good{"bool_true", "TREE_CONTINUOUS", "true", true}, Good{"bool_off", "TREE_CONTINUOUS", "Off", false},
        Good{"bool_one", "TREE_SHOW_WOOD", "1", true}, Good{"bool_zero", "TREE_SHOW_WOOD", "0", false}),
    [](const auto& test) { return test.param.name; });

struct Bad {
    const char* name;
    const char* parameter;
    const char* text;
    // Shown numbers have ten significant digits, seven where the host's reals are floats.
    const char* message;

    friend std::ostream& operator<<(std::ostream& out, const Bad& c) { return out << c.name; }
};

class BadText : public ::testing::TestWithParam<Bad> {};

// A refusal is a CliError with the usage exit code and an exact text. Another type of exception is
// not caught here and fails the case.
TEST_P(BadText, IsAUsageErrorThatSaysWhy)
{
    const Bad& c = GetParam();
    try {
        ValueFromText(Named(c.parameter), c.text);
        // Reached only when the value was taken. Without this line a bad value that raises nothing
        // would let the case pass.
        FAIL() << "accepted " << c.text;
    } catch (const CliError& e) {
        EXPECT_EQ(e.exit_code(), tolvo_cli::kExitUsage);
        // The whole message is compared, not a part of it, so a change of wording in the program
        // needs the same change in the rows below.
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// A range message repeats the value in the unit of the range: 4 radians are 4 * 180 / pi =
// 229.1831181 degrees, shown as 229.1831 with seven digits, and the radians follow in brackets.
// 99999999999 does not fit in 32 bits, yet it has to be reported as typed and not wrapped round.
// Text that is no value of the parameter's kind is quoted instead.
INSTANTIATE_TEST_SUITE_P(
    Values, BadText,
    ::testing::Values(
        Bad{"word_for_a_long", "TREE_LEVELS", "abc", "TREE_LEVELS takes a whole number, not 'abc'"},
        Bad{"fraction_for_a_long", "TREE_LEVELS", "2.5", "TREE_LEVELS takes a whole number, not '2.5'"},
        Bad{"long_above_range", "TREE_SIDES", "100", "TREE_SIDES takes a value from 3 to 64, not 100"},
        Bad{"long_beyond_32_bits", "TREE_SIDES", "99999999999", "TREE_SIDES takes a value from 3 to 64, not 99999999999"},
        Bad{"real_below_range", "LEAF_ALIGN", "-2", "LEAF_ALIGN takes a value from -1 to 1, not -2"},
        Bad{"angle_beyond_range", "TREE_BRANCH_ANGLE", "200deg",
            "TREE_BRANCH_ANGLE takes an angle from -180\u00B0 to 180\u00B0, not 200\u00B0"},
        // The value the user typed, once taken as 30 radians.
        Bad{"plain_angle_beyond_range", "TREE_BRANCH_ANGLE", "181",
            "TREE_BRANCH_ANGLE takes an angle from -180\u00B0 to 180\u00B0, not 181\u00B0"},
        Bad{"angle_in_radians_beyond_range", "TREE_BRANCH_ANGLE", "4rad",
            TOLVO_EDITION == 120
                ? "TREE_BRANCH_ANGLE takes an angle from -180\u00B0 to 180\u00B0, not 229.1831\u00B0 (4 radians)"
                : "TREE_BRANCH_ANGLE takes an angle from -180\u00B0 to 180\u00B0, not 229.1831181\u00B0 (4 radians)"},
        Bad{"degrees_on_a_length", "TREE_LENGTH", "5deg", "TREE_LENGTH is no angle and takes a plain number, not '5deg'"},
        Bad{"radians_on_a_factor", "TREE_LENGTH_FACTOR", "0.5rad",
            "TREE_LENGTH_FACTOR is no angle and takes a plain number, not '0.5rad'"},
        Bad{"degree_sign_on_a_long", "TREE_LEVELS", "5\u00B0", "TREE_LEVELS takes a whole number, not '5\u00B0'"},
        Bad{"word_for_an_angle", "TREE_BRANCH_ANGLE", "wide",
            "TREE_BRANCH_ANGLE takes an angle in degrees (30, 30deg or 30\u00B0), or in radians with the suffix rad (0.5rad), "
            "not 'wide'"},
        Bad{"unit_alone", "TREE_BRANCH_ANGLE", "deg",
            "TREE_BRANCH_ANGLE takes an angle in degrees (30, 30deg or 30\u00B0), or in radians with the suffix rad (0.5rad), "
            "not 'deg'"},
        Bad{"two_units", "TREE_BRANCH_ANGLE", "30degrad",
            "TREE_BRANCH_ANGLE takes an angle in degrees (30, 30deg or 30\u00B0), or in radians with the suffix rad (0.5rad), "
            "not '30degrad'"},
        Bad{"not_a_number", "TREE_LENGTH", "nan", "TREE_LENGTH takes a number, not 'nan'"},
        Bad{"empty_real", "TREE_LENGTH", "", "TREE_LENGTH takes a number, not ''"},
        Bad{"word_for_a_bool", "TREE_CONTINUOUS", "yes", "TREE_CONTINUOUS takes true or false (also 1/0 or on/off), not 'yes'"},
        Bad{"read_only", "TREE_VERSION", "9", "TREE_VERSION is written by the object itself and cannot be set"}),
    [](const auto& test) { return test.param.name; });

TEST(ParameterValueJson, TakesJsonValuesAndStringsInTheTextForm)
{
    using J = nlohmann::ordered_json;
    EXPECT_EQ(ValueFromJson(Named("TREE_LEVELS"), J(5)), host::Value(int32_t{5}));
    // A JSON integer given to a real parameter has to arrive as a TvReal, since an int32_t 7 would
    // not compare equal.
    EXPECT_EQ(ValueFromJson(Named("TREE_LENGTH"), J(7)), host::Value(static_cast<TvReal>(7)));
    EXPECT_EQ(ValueFromJson(Named("TREE_CONTINUOUS"), J(false)), host::Value(false));
    EXPECT_EQ(ValueFromJson(Named("TREE_BRANCH_ANGLE"), J("42deg")), host::Value(static_cast<TvReal>(42 * (kPi / 180))));
    // An angle in a file is in degrees as well: a number, or a text in any of the forms of --set.
    EXPECT_EQ(ValueFromJson(Named("TREE_BRANCH_ANGLE"), J(30)), host::Value(static_cast<TvReal>(30 * (kPi / 180))));
    EXPECT_EQ(ValueFromJson(Named("TREE_BEND_X"), J(-7.5)), host::Value(static_cast<TvReal>(-7.5 * (kPi / 180))));
    EXPECT_EQ(ValueFromJson(Named("LEAF_ANGLE"), J("30\u00B0")), host::Value(static_cast<TvReal>(30 * (kPi / 180))));
    EXPECT_EQ(ValueFromJson(Named("LEAF_ANGLE"), J("0.5rad")), host::Value(static_cast<TvReal>(0.5)));
    try {
        ValueFromJson(Named("TREE_BRANCH_ANGLE"), J(1718.87));
        FAIL();
    } catch (const CliError& e) {
        EXPECT_STREQ(e.what(), "TREE_BRANCH_ANGLE takes an angle from -180\u00B0 to 180\u00B0, not 1718.87\u00B0");
    }
    // A JSON value of the wrong kind is refused and not converted: 4.5 is not cut to 4, a list of
    // one number is not unpacked, and 2 is no bool.
    EXPECT_THROW(ValueFromJson(Named("TREE_LEVELS"), J(4.5)), CliError);
    EXPECT_THROW(ValueFromJson(Named("TREE_LEVELS"), J::array({1})), CliError);
    EXPECT_THROW(ValueFromJson(Named("TREE_CONTINUOUS"), J(2)), CliError);
    // JSON true does not count as the number 1. The message shows that the kind is refused, before
    // any question of the range from 3 to 64.
    try {
        ValueFromJson(Named("TREE_SIDES"), J(true));
        FAIL();
    } catch (const CliError& e) {
        EXPECT_STREQ(e.what(), "TREE_SIDES takes a whole number, not 'true'");
    }
}

} // namespace

// What --save-params and `params --values` write reads back to the same bits, through the text
// of a JSON file, and an angle is written in degrees.
TEST(ParameterValueFile, ReadsBackToTheSameBitsThroughTheFilesText)
{
    using J = nlohmann::ordered_json;
    // Writes the value as a file would hold it, wraps it in an array, turns that into text and
    // parses it again. Going through the text matters: digits lost in printing a number would not
    // show if the JSON value were handed straight back.
    const auto round_trip = [](const host::Parameter& p, const host::Value& v) {
        return ValueFromJson(p, J::parse(J::array({tolvo_cli::FileValue(p, v)}).dump())[0]);
    };
    const auto object = tolvo_test::NewTolvo();
    for (const host::Parameter& p : tolvo_test::TolvoDescription().parameters) {
        const host::Value* v = object->container().Find(p.id);
        // Parameters for which a new object holds no value have nothing to write, and read-only
        // ones are refused as input, so neither kind can make the round trip.
        if (v == nullptr || p.read_only) continue;
        EXPECT_EQ(round_trip(p, *v), *v) << p.name;
    }
    const host::Parameter& angle = Named("TREE_BEND_X");
    // The radians nearest to 30 degrees may not convert back to exactly 30, yet the file has to
    // say 30. The JSON library compares an integer and a floating-point number by value, so J(30)
    // also matches 30.0.
    EXPECT_EQ(tolvo_cli::FileValue(angle, static_cast<TvReal>(30 * (kPi / 180))), J(30));
    // Where TvReal is a float, 0.7 is held as about 0.69999999; the file has to carry the short
    // 0.7 and not the widened digits.
    EXPECT_EQ(tolvo_cli::FileValue(Named("TREE_GRAVITY"), static_cast<TvReal>(0.7)), J(0.7));
    // Angles no short number of degrees gives: every one still reads back as it was.
    for (int k = -1000; k <= 1000; k += 7) {
        // The steps run from about -6.12 to 6.09 radians, that is from about -351 to 349 degrees.
        // They have to stay within the range of TREE_BEND_X, or reading back would refuse the
        // value instead of testing its bits.
        const auto radians = static_cast<TvReal>(k * 0.00612345678901);
        EXPECT_EQ(round_trip(angle, radians), host::Value(radians)) << k;
    }
}
