// --set NAME=VALUE and parameters files: names without regard to case, the nearest name for a
// slip, null removing an entry, and the order in which changes are applied.
#include <gtest/gtest.h>

#include "app/CliError.h"
#include "host/io/JsonFile.h"
#include "tests/support/InProcess.h"
#include "app/NearestName.h"
#include "app/ParameterSettings.h"

namespace {

using nlohmann::ordered_json;
using tolvo_cli::CliError;
using tolvo_cli::SettingFromFlag;
using tolvo_cli::SettingsFromJson;

const host::Description& D() { return tolvo_test::TolvoDescription(); }

std::string UsageMessage(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CliError& e) {
        EXPECT_EQ(e.exit_code(), tolvo_cli::kExitUsage) << e.what();
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

TEST(SetFlag, NameIsMatchedWithoutRegardToCase)
{
    const auto s = SettingFromFlag(D(), "tree_levels=6");
    EXPECT_EQ(s.parameter->name, "TREE_LEVELS");
    EXPECT_EQ(std::get<int32_t>(*s.value), 6);
    EXPECT_EQ(std::get<TvReal>(*SettingFromFlag(D(), "LEAF_SIZE= 2.5 ").value), static_cast<TvReal>(2.5));
}

TEST(SetFlag, MistypedNameSuggestsTheNearestOne)
{
    EXPECT_EQ(UsageMessage([] { SettingFromFlag(D(), "TREE_LEVLES=5"); }),
              "unknown parameter TREE_LEVLES; did you mean TREE_LEVELS?");
    EXPECT_EQ(UsageMessage([] { SettingFromFlag(D(), "leaf_cont=5"); }), "unknown parameter leaf_cont; did you mean LEAF_COUNT?");
    EXPECT_EQ(UsageMessage([] { SettingFromFlag(D(), "COLOUR=red"); }), "unknown parameter COLOUR ('tolvo params' lists them)");
}

TEST(SetFlag, TextWithoutNameAndValueIsRefused)
{
    EXPECT_EQ(UsageMessage([] { SettingFromFlag(D(), "TREE_LEVELS"); }), "--set takes NAME=VALUE, not 'TREE_LEVELS'");
    EXPECT_EQ(UsageMessage([] { SettingFromFlag(D(), "=5"); }), "--set takes NAME=VALUE, not '=5'");
}

TEST(NearestName, SwappedLettersCountAsOneEdit)
{
    EXPECT_EQ(tolvo_cli::EditDistance("TREE_LEVLES", "tree_levels"), 1u);
    EXPECT_EQ(tolvo_cli::EditDistance("ABC", ""), 3u);
    const std::vector<std::string> names{"TREE_SIDES", "TREE_SEGMENTS"};
    EXPECT_EQ(tolvo_cli::NearestName("TREE_SIDE", names), "TREE_SIDES");
    EXPECT_EQ(tolvo_cli::NearestName("SOMETHING_ELSE", names), std::nullopt);
}

TEST(ParamsJson, MembersApplyInTheFileOrderAndNullRemovesTheEntry)
{
    const auto json = ordered_json::parse(R"({"TREE_JITTER": null, "TREE_LEVELS": 2, "tree_levels": 3, "ROOT_ENABLE": true})");
    if (D().FindByName("ROOT_ENABLE") == nullptr) GTEST_SKIP() << "this edition has no roots";
    const auto settings = SettingsFromJson(D(), json, "p.json");
    ASSERT_EQ(settings.size(), 4u);
    EXPECT_FALSE(settings[0].value.has_value());

    auto object = tolvo_test::NewTolvo();
    ASSERT_NE(object->container().Find(settings[0].parameter->id), nullptr) << "Init writes TREE_JITTER";
    tolvo_cli::Apply(*object, settings);
    EXPECT_EQ(object->container().Find(settings[0].parameter->id), nullptr);
    EXPECT_EQ(object->container().GetLong(settings[1].parameter->id, 0), 3) << "the later member wins";
    EXPECT_TRUE(object->container().GetBool(settings[3].parameter->id, false));
}

TEST(ParamsJson, WrongMembersAreNamedWithTheFile)
{
    EXPECT_EQ(UsageMessage([] { SettingsFromJson(D(), ordered_json::parse(R"({"TREE_LEVELS": "many"})"), "p.json"); }),
              "p.json: TREE_LEVELS takes a whole number, not 'many'");
    EXPECT_EQ(UsageMessage([] { SettingsFromJson(D(), ordered_json::parse(R"({"TREE_LEVLES": 4})"), "p.json"); }),
              "p.json: unknown parameter TREE_LEVLES; did you mean TREE_LEVELS?");
    EXPECT_EQ(UsageMessage([] { SettingsFromJson(D(), ordered_json::parse(R"({"TREE_VERSION": null})"), "p.json"); }),
              "p.json: TREE_VERSION is written by the object itself and cannot be set");
    EXPECT_EQ(UsageMessage([] { SettingsFromJson(D(), ordered_json::parse("[1]"), "p.json"); }),
              "p.json: the parameters must be a JSON object, {\"NAME\": value, ...}");
}

} // namespace

// What a hostile or broken file holds must be refused at once and said in a few words: a
// name of a megabyte gets no suggestion (the search for one was quadratic in its length) and
// is echoed cut short, as is a value of a megabyte.
TEST(SetFlag, HugeNamesAndValuesAreRefusedFastAndEchoedShort)
{
    const std::string huge(1 << 20, 'A');
    const std::string name_message = UsageMessage([&] { SettingFromFlag(D(), huge + "=5"); });
    EXPECT_EQ(name_message, "unknown parameter " + std::string(80, 'A') + "\u2026 (1048576 bytes) ('tolvo params' lists them)");
    const std::string value_message = UsageMessage([&] { SettingFromFlag(D(), "TREE_LEVELS=" + huge); });
    EXPECT_EQ(value_message, "TREE_LEVELS takes a whole number, not '" + std::string(80, 'A') + "\u2026 (1048576 bytes)'");
    // Near names of ordinary length still get one.
    EXPECT_EQ(tolvo_cli::NearestName("TREE_LEVLES_", std::vector<std::string>{"TREE_LEVELS", "TREE_SIDES"}), "TREE_LEVELS");
}

// A parameters file of many keys is read in linear time (the ordered JSON objects looked each
// key up one by one), keeps its order, and of a key given twice takes the last value.
TEST(ParamsJson, ManyKeysKeepTheirOrderAndTheLastOfTwinsCounts)
{
    std::string text = "{";
    for (int i = 0; i < 200000; ++i) text += "\"K" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    text += "\"K5\": \"again\"}";
    std::string error;
    const auto json = host::io::ParseJsonText(text, "many.json", &error);
    ASSERT_TRUE(json) << error;
    ASSERT_EQ(json->size(), 200000u);
    EXPECT_EQ(json->begin().key(), "K0");
    EXPECT_EQ(std::next(json->begin(), 199999).key(), "K199999");
    EXPECT_EQ((*json)["K5"], "again");
    EXPECT_EQ(std::next(json->begin(), 5).key(), "K5");
}
