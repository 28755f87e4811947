// The tolvo command line of the older edition, run as a script runs it: a parameter that only
// the newer edition has is refused with what it is, and the parameter list is the older
// edition's, with its defaults.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/CliError.h"
#include "tests/support/InProcess.h"
#include "app/ParameterSettings.h"
#include "tests/support/Run.h"
#include "tests/support/TempFolder.h"
#include "host/model/Text.h"

namespace {

using tolvo_test::RunProgram;
using tolvo_test::TempFolder;
using tolvo_test::TolvoExecutable;

// The names the description gives the newer edition that this edition's view lacks, read from
// the description as the newer edition reads it.
std::vector<std::string> NamesThisEditionLacks()
{
    // Edition 2.00 is named outright, not taken from the build, so a build of either edition gets
    // the same newer view to compare with its own.
    std::string error;
    const auto newer = host::LoadDescription(std::string(TOLVO_TEST_PLUGIN_DIR) + "/res/description/Otolvo.res", "2.00", &error);
    // A fatal assertion can't be used in a function that returns a value, so the failure is only
    // recorded here and the early return keeps the empty result from being dereferenced.
    EXPECT_TRUE(newer.has_value()) << error;
    std::vector<std::string> names;
    if (!newer) return names;
    for (const host::Parameter& p : newer->parameters)
        if (tolvo_test::TolvoDescription().FindByName(p.name) == nullptr) names.push_back(p.name);
    return names;
}

std::string Lower(std::string_view s) { return host::AsciiLower(s); }

// Starts with a space because it is appended straight to the parameter's name, and ends with the
// newline that closes the message on the error stream.
const std::string kLacks =
    " is a parameter of edition 2.00 only: edition 1.20 has no collar and flare, roots or randomness parameters\n";

// Refused as a wrong request, with the message alone, and no file written.
void ExpectRefused(const tolvo_test::RunResult& run, const std::string& message, const TempFolder& dir,
                   const std::vector<std::string>& before)
{
    EXPECT_EQ(run.exit_code, 2) << run.err;
    // The whole error stream is compared, so a second message or a usage text after the refusal
    // would fail too.
    EXPECT_EQ(run.err, "tolvo: " + message);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_EQ(dir.Names(), before) << "an output file was left behind";
}

TEST(OlderCommandLine, RefusesEveryParameterOfTheNewerEditionFromSetAndFromAParametersFile)
{
    const std::vector<std::string> names = NamesThisEditionLacks();
    // The list is empty when the build's own view already holds every name, as in a build of
    // edition 2.00.
    if (names.empty()) GTEST_SKIP() << "this edition has every parameter of the description";
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        TempFolder dir;
        // The refused key follows a valid one and is in lower case, while the expected message has
        // the description's spelling: the name must be matched without regard to case and reported
        // as declared.
        const std::string params = dir.Write("params.json", "{\"TREE_LEVELS\": 3, \"" + Lower(name) + "\": 1}");
        // A null value is refused like a number: the name alone decides.
        const std::string removing = dir.Write("removing.json", "{\"" + name + "\": null}");
        // Taken after both parameter files are written, so that only what a run adds counts as a
        // difference.
        const auto before = dir.Names();

        ExpectRefused(RunProgram({TolvoExecutable(), "grow", "--set", name + "=1", "-o", "tree.glb"}, dir.path().string()),
                      name + kLacks, dir, before);
        // A refusal that comes from a file is prefixed with that file's path; one from --set is
        // not.
        ExpectRefused(RunProgram({TolvoExecutable(), "grow", "--params", params, "-o", "tree.glb"}, dir.path().string()),
                      params + ": " + name + kLacks, dir, before);
        ExpectRefused(RunProgram({TolvoExecutable(), "grow", "--params", removing, "-o", "tree.json"}, dir.path().string()),
                      removing + ": " + name + kLacks, dir, before);
    }
}

// The message names what the edition lacks by the groups that hold the other edition's
// parameters.
TEST(OtherEditionsParameter, IsNamedWithTheGroupsThisEditionLacks)
{
    // Each edition lacks at least one whole group here. The message takes the group's label in
    // lower case, not its identifier: group chance, labelled "Randomness", appears as
    // "randomness".
    const char* const text = "DESCRIPTION Otest\n"
                             "GROUP main \"Main\"\n"
                             "LONG 1 EVERYWHERE LABEL \"Everywhere\" HELP \"Both.\"\n"
                             "GROUP roots \"Roots\"\n"
                             "BOOL 2 GROWS_ROOTS EDITION 2.00 LABEL \"Roots\" HELP \"Newer.\"\n"
                             "GROUP chance \"Randomness\"\n"
                             "REAL 3 CHANCE EDITION 2.00 LABEL \"Chance\" HELP \"Newer.\"\n"
                             "GROUP legacy \"Legacy\"\n"
                             "REAL 4 OLD_WAY EDITION 1.20 LABEL \"Old way\" HELP \"Older.\"\n";
    std::string error;
    const auto d = host::ParseDescription(text, "test.res", host::HostEdition(), &error);
    ASSERT_TRUE(d) << error;
    // Turns either outcome into text to compare: the exception's message, with its exit code
    // checked on the way, or "accepted" when nothing is thrown.
    auto message = [&](const std::string& flag) {
        try {
            tolvo_cli::SettingFromFlag(*d, flag);
        } catch (const tolvo_cli::CliError& e) {
            EXPECT_EQ(e.exit_code(), 2);
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    if (TOLVO_EDITION == 120) {
        EXPECT_EQ(message("chance=0.5"), "CHANCE is a parameter of edition 2.00 only: edition 1.20 has no roots or "
                                         "randomness parameters");
        EXPECT_EQ(message("OLD_WAY=0.5"), "accepted");
    } else {
        EXPECT_EQ(message("old_way=0.5"), "OLD_WAY is a parameter of edition 1.20 only: edition 2.00 has no legacy parameters");
        EXPECT_EQ(message("CHANCE=0.5"), "accepted");
    }
    // A name in neither edition's view gets the spelling suggestion instead of an edition message.
    EXPECT_EQ(message("EVERYWHER=1"), "unknown parameter EVERYWHER; did you mean EVERYWHERE?");
}

#if TOLVO_EDITION == 120

// The first whitespace-separated words of the table's line for `id`.
std::vector<std::string> Row(const std::string& table, int32_t id)
{
    // The newline before and the space after keep 1000 from matching inside 11000 or 10001. A row
    // on the very first line would not be found.
    const size_t at = table.find("\n" + std::to_string(id) + " ");
    if (at == std::string::npos) return {};
    // With newlines at 10 and 30 this takes 19 characters from 11, the row without either newline.
    std::istringstream line(table.substr(at + 1, table.find('\n', at + 1) - at - 1));
    std::vector<std::string> words;
    // The size is tested after the read, so a fifth word is read and dropped.
    for (std::string w; line >> w && words.size() < 4;) words.push_back(w);
    return words;
}

TEST(OlderCommandLine, ParamsListsTheOlderParametersWithTheOlderDefaults)
{
    const auto run = RunProgram({TolvoExecutable(), "params"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const host::Parameter& p : tolvo_test::TolvoDescription().parameters) EXPECT_EQ(Row(run.out, p.id).size(), 4u) << p.name;
    for (const std::string& name : NamesThisEditionLacks()) EXPECT_EQ(run.out.find(name), std::string::npos) << name;
    // Matches a line that begins with 40, such as one for 4027.
    EXPECT_EQ(run.out.find("\n40"), std::string::npos) << "no parameter of the 4000s";
    // 5 is what a new object holds; a build falls back on 4 only when the container has no value.
    EXPECT_EQ(Row(run.out, 1000), (std::vector<std::string>{"1000", "TREE_LEVELS", "long", "5"}));
    EXPECT_EQ(Row(run.out, 1014), (std::vector<std::string>{"1014", "TREE_JITTER", "real", "0.5"}));
    // Single-precision defaults read as they were written.
    EXPECT_EQ(Row(run.out, 1005), (std::vector<std::string>{"1005", "TREE_LENGTH_FACTOR", "real", "0.7"}));
    EXPECT_EQ(Row(run.out, 1016), (std::vector<std::string>{"1016", "TREE_GRAVITY", "real", "0.04"}));
    // The angle is held in radians, 0.73303831, and listed in degrees.
    EXPECT_EQ(Row(run.out, 1003), (std::vector<std::string>{"1003", "TREE_BRANCH_ANGLE", "real", "42\u00B0"}));
}

TEST(OlderCommandLine, ParamsJsonListsTheOlderParametersWithTheOlderDefaults)
{
    const auto run = RunProgram({TolvoExecutable(), "params", "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto list = nlohmann::json::parse(run.out);
    std::vector<int32_t> ids, expected;
    for (const auto& entry : list) ids.push_back(entry["id"].get<int32_t>());
    for (const host::Parameter& p : tolvo_test::TolvoDescription().parameters) expected.push_back(p.id);
    // Comparing the vectors checks order as well as content, so a missing, extra or moved entry
    // fails.
    EXPECT_EQ(ids, expected);
    std::map<std::string, nlohmann::json> defaults;
    for (const auto& entry : list) defaults[entry["name"].get<std::string>()] = entry["default"];
    EXPECT_EQ(defaults["TREE_LEVELS"], 5);
    EXPECT_EQ(defaults["TREE_JITTER"].get<double>(), 0.5);
    // JSON carries the widened single-precision value, about 0.69999999, where the table prints
    // 0.7. The jitter's 0.5 is exact in both precisions and needs no cast.
    EXPECT_EQ(defaults["TREE_LENGTH_FACTOR"].get<double>(), static_cast<double>(0.7f)) << "the value as the object holds it";
}

#endif

} // namespace
