// Parameters files that once got the command line wrong, each kept as a file in
// tests/fixtures/regression/.
#include <gtest/gtest.h>

#include <string>

#include "app/CliError.h"
#include "tests/support/InProcess.h"
#include "app/ParameterSettings.h"

namespace {

std::string Regression(const std::string& name) { return std::string(TOLVO_TEST_FIXTURES) + "/regression/" + name; }

// 1e400 is well-formed JSON but no double: the JSON library's exception for it got past the
// file reader, and the command line showed the library's own text without the file's name.
TEST(ParamsFileRegression, NumberTooLargeForADoubleIsAFailureNamingTheFile)
{
    const std::string path = Regression("params_number_overflow.json");
    try {
        tolvo_cli::SettingsFromFile(tolvo_test::TolvoDescription(), path);
        ADD_FAILURE() << "no error";
    } catch (const tolvo_cli::CliError& e) {
        EXPECT_EQ(e.exit_code(), tolvo_cli::kExitFailure);
        EXPECT_EQ(std::string(e.what()), path + ": number overflow parsing '1e400'");
    }
}

} // namespace
