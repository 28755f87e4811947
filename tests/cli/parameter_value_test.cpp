// Values of --set and of parameters files, checked against the object's description.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "CliError.h"
#include "InProcess.h"
#include "ParameterValue.h"

// Values compare as a whole; a vector by its three components.
inline bool operator==(const TvVector& a, const TvVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

namespace {

using tolvo_cli::CliError;
using tolvo_cli::ValueFromJson;
using tolvo_cli::ValueFromText;

const host::Parameter& Named(const char* name)
{
    const host::Parameter* p = tolvo_test::TolvoDescription().FindByName(name);
    if (p == nullptr) throw std::runtime_error(std::string("no parameter ") + name);
    return *p;
}

constexpr double kPi = 3.14159265358979323846;

struct Good {
    const char* name;
    const char* parameter;
    const char* text;
    host::Value expected;

    friend std::ostream& operator<<(std::ostream& out, const Good& c) { return out << c.name; }
};

class GoodText : public ::testing::TestWithParam<Good> {};

TEST_P(GoodText, BecomesTheParametersValue)
{
    const Good& c = GetParam();
    EXPECT_EQ(ValueFromText(Named(c.parameter), c.text), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, GoodText,
    ::testing::Values(Good{"whole_number", "TREE_LEVELS", "5", int32_t{5}},
                      Good{"whole_number_with_point", "TREE_LEVELS", "5.0", int32_t{5}},
                      Good{"whole_number_with_plus", "TREE_SIDES", "+8", int32_t{8}},
                      Good{"real", "TREE_LENGTH", "115.5", static_cast<TvReal>(115.5)},
                      Good{"real_exponent", "TREE_GRAVITY", "4e-2", static_cast<TvReal>(0.04)},
                      Good{"angle_in_radians", "TREE_BRANCH_ANGLE", "0.5", static_cast<TvReal>(0.5)},
                      Good{"angle_in_degrees", "TREE_BRANCH_ANGLE", "42deg", static_cast<TvReal>(42 * (kPi / 180))},
                      Good{"angle_at_the_end_of_its_range", "TREE_BRANCH_ANGLE", "-180DEG", static_cast<TvReal>(-180 * (kPi / 180))},
                      Good{"bool_true", "TREE_CONTINUOUS", "true", true},
                      Good{"bool_off", "TREE_CONTINUOUS", "Off", false},
                      Good{"bool_one", "TREE_SHOW_WOOD", "1", true},
                      Good{"bool_zero", "TREE_SHOW_WOOD", "0", false}),
    [](const auto& info) { return info.param.name; });

struct Bad {
    const char* name;
    const char* parameter;
    const char* text;
    // Shown numbers have ten significant digits, seven where the host's reals are floats.
    const char* message;

    friend std::ostream& operator<<(std::ostream& out, const Bad& c) { return out << c.name; }
};

class BadText : public ::testing::TestWithParam<Bad> {};

TEST_P(BadText, IsAUsageErrorThatSaysWhy)
{
    const Bad& c = GetParam();
    try {
        ValueFromText(Named(c.parameter), c.text);
        FAIL() << "accepted " << c.text;
    } catch (const CliError& e) {
        EXPECT_EQ(e.exit_code(), tolvo_cli::kExitUsage);
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadText,
    ::testing::Values(
        Bad{"word_for_a_long", "TREE_LEVELS", "abc", "TREE_LEVELS takes a whole number, not 'abc'"},
        Bad{"fraction_for_a_long", "TREE_LEVELS", "2.5", "TREE_LEVELS takes a whole number, not '2.5'"},
        Bad{"long_above_range", "TREE_SIDES", "100", "TREE_SIDES takes a value from 3 to 64, not 100"},
        Bad{"long_beyond_32_bits", "TREE_SIDES", "99999999999", "TREE_SIDES takes a value from 3 to 64, not 99999999999"},
        Bad{"real_below_range", "LEAF_ALIGN", "-2", "LEAF_ALIGN takes a value from -1 to 1, not -2"},
        Bad{"angle_beyond_range", "TREE_BRANCH_ANGLE", "200deg",
            TOLVO_EDITION == 120 ? "TREE_BRANCH_ANGLE takes an angle from -180\u00B0 to 180\u00B0, not 200\u00B0 (3.490659 radians)"
                                 : "TREE_BRANCH_ANGLE takes an angle from -180\u00B0 to 180\u00B0, not 200\u00B0 (3.490658504 radians)"},
        Bad{"angle_in_radians_beyond_range", "TREE_BRANCH_ANGLE", "4",
            TOLVO_EDITION == 120 ? "TREE_BRANCH_ANGLE takes an angle from -180\u00B0 to 180\u00B0, not 229.1831\u00B0 (4 radians)"
                                 : "TREE_BRANCH_ANGLE takes an angle from -180\u00B0 to 180\u00B0, not 229.1831181\u00B0 (4 radians)"},
        Bad{"degrees_on_a_length", "TREE_LENGTH", "5deg", "TREE_LENGTH is no angle and takes a plain number, not '5deg'"},
        Bad{"word_for_an_angle", "TREE_BRANCH_ANGLE", "wide",
            "TREE_BRANCH_ANGLE takes an angle: a number of radians, or of degrees with the suffix deg (42deg), not 'wide'"},
        Bad{"not_a_number", "TREE_LENGTH", "nan", "TREE_LENGTH takes a number, not 'nan'"},
        Bad{"empty_real", "TREE_LENGTH", "", "TREE_LENGTH takes a number, not ''"},
        Bad{"word_for_a_bool", "TREE_CONTINUOUS", "yes", "TREE_CONTINUOUS takes true or false (also 1/0 or on/off), not 'yes'"},
        Bad{"read_only", "TREE_VERSION", "9", "TREE_VERSION is written by the object itself and cannot be set"}),
    [](const auto& info) { return info.param.name; });

TEST(ParameterValueJson, TakesJsonValuesAndStringsInTheTextForm)
{
    using J = nlohmann::ordered_json;
    EXPECT_EQ(ValueFromJson(Named("TREE_LEVELS"), J(5)), host::Value(int32_t{5}));
    EXPECT_EQ(ValueFromJson(Named("TREE_LENGTH"), J(7)), host::Value(static_cast<TvReal>(7)));
    EXPECT_EQ(ValueFromJson(Named("TREE_CONTINUOUS"), J(false)), host::Value(false));
    EXPECT_EQ(ValueFromJson(Named("TREE_BRANCH_ANGLE"), J("42deg")), host::Value(static_cast<TvReal>(42 * (kPi / 180))));
    EXPECT_THROW(ValueFromJson(Named("TREE_LEVELS"), J(4.5)), CliError);
    EXPECT_THROW(ValueFromJson(Named("TREE_LEVELS"), J::array({1})), CliError);
    EXPECT_THROW(ValueFromJson(Named("TREE_CONTINUOUS"), J(2)), CliError);
    try {
        ValueFromJson(Named("TREE_SIDES"), J(true));
        FAIL();
    } catch (const CliError& e) {
        EXPECT_STREQ(e.what(), "TREE_SIDES takes a whole number, not 'true'");
    }
}

} // namespace
