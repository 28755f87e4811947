// `tolvo params`: every parameter of the description, with the value a new object starts with.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "InProcess.h"
#include "Run.h"

namespace {

using tolvo_test::RunProgram;
using tolvo_test::TolvoExecutable;

TEST(Params, TableListsEveryParameterWithItsIdAndLabel)
{
    const auto run = RunProgram({TolvoExecutable(), "params"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const host::Parameter& p : tolvo_test::TolvoDescription().parameters) {
        const size_t at = run.out.find("\n" + std::to_string(p.id) + " ");
        ASSERT_NE(at, std::string::npos) << p.name;
        const std::string line = run.out.substr(at + 1, run.out.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find(" " + p.name + " "), std::string::npos) << line;
        EXPECT_NE(line.find(p.label), std::string::npos) << line;
    }
    EXPECT_NE(run.out.find("42\u00B0"), std::string::npos) << "the branch angle's default in degrees";
}

TEST(Params, JsonListsTheDescriptionAndTheDefaultsOfANewObject)
{
    const auto run = RunProgram({TolvoExecutable(), "params", "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const auto list = nlohmann::json::parse(run.out);
    const host::Description& description = tolvo_test::TolvoDescription();
    ASSERT_EQ(list.size(), description.parameters.size());
    const auto object = tolvo_test::NewTolvo();
    for (size_t i = 0; i < list.size(); ++i) {
        const host::Parameter& p = description.parameters[i];
        const auto& entry = list[i];
        EXPECT_EQ(entry["id"], p.id);
        EXPECT_EQ(entry["name"], p.name);
        EXPECT_EQ(entry["type"], host::TypeName(p.type));
        EXPECT_EQ(entry["read_only"], p.read_only);
        if (p.min) EXPECT_EQ(entry["min"].get<double>(), *p.min) << p.name;
        else EXPECT_TRUE(entry["min"].is_null()) << p.name;
        // What a new object holds is the description's Init value, and both are listed.
        const host::Value* value = object->container().Find(p.id);
        EXPECT_EQ(value != nullptr, p.init.has_value()) << p.name;
        if (value != nullptr && p.init) EXPECT_EQ(entry["init"], entry["default"]) << p.name;
        EXPECT_EQ(entry["fallback"].is_null(), !p.fallback) << p.name;
        EXPECT_EQ(entry["fallback_kept"], p.fallback_kept) << p.name;
        if (value == nullptr) {
            EXPECT_TRUE(entry["default"].is_null()) << p.name;
        } else if (const auto* r = std::get_if<TvReal>(value)) {
            EXPECT_EQ(entry["default"].get<double>(), static_cast<double>(*r)) << p.name;
        } else if (const auto* l = std::get_if<int32_t>(value)) {
            EXPECT_EQ(entry["default"].get<int64_t>(), *l) << p.name;
        } else if (const auto* b = std::get_if<bool>(value)) {
            EXPECT_EQ(entry["default"].get<bool>(), *b) << p.name;
        }
    }
}

} // namespace
