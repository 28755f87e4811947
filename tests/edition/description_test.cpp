// A description read for one edition keeps the parameters it gives another edition apart:
// they are not this edition's, but their names are known, so that a request for one can be
// told from a misspelt name.
#include <gtest/gtest.h>

#include "host/plugin/Description.h"

namespace {

const char* const kText = "DESCRIPTION Otest\n"
                          "GROUP main \"Main\"\n"
                          "LONG 1 EVERYWHERE LABEL \"Everywhere\" HELP \"Both editions.\"\n"
                          "GROUP newer \"Roots\"\n"
                          "BOOL 2 ONLY_NEWER EDITION 2.00 LABEL \"Newer\" HELP \"The newer edition only.\"\n"
                          "GROUP older \"Old things\"\n"
                          "REAL 3 ONLY_OLDER EDITION 1.20 LABEL \"Older\" HELP \"The older edition only.\"\n";

struct ViewCase {
    const char* edition;
    const char* own;   // the one-edition parameter the view has
    const char* other; // the one it keeps apart
    const char* other_edition;
};

class EditionView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(EditionView, KeepsTheOtherEditionsParametersApart)
{
    const ViewCase& c = GetParam();
    std::string error;
    const auto d = host::ParseDescription(kText, "test.res", c.edition, &error);
    ASSERT_TRUE(d) << error;
    ASSERT_EQ(d->parameters.size(), 2u);
    EXPECT_NE(d->FindByName("everywhere"), nullptr);
    EXPECT_NE(d->FindByName(c.own), nullptr);
    EXPECT_EQ(d->FindByName(c.other), nullptr) << "not this edition's";
    EXPECT_EQ(d->FindInOtherEdition(c.own), nullptr);
    EXPECT_EQ(d->FindInOtherEdition("EVERYWHERE"), nullptr);

    ASSERT_EQ(d->other_editions.size(), 1u);
    const host::Parameter* other = d->FindInOtherEdition(c.other);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other, &d->other_editions[0]);
    EXPECT_EQ(other->edition, c.other_edition);
    EXPECT_EQ(d->FindInOtherEdition(std::string(c.other) == "ONLY_NEWER" ? "only_newer" : "Only_Older"), other)
        << "matched without regard to case";
    EXPECT_EQ(d->Find(other->id), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Editions, EditionView,
                         ::testing::Values(ViewCase{"1.20", "ONLY_OLDER", "ONLY_NEWER", "2.00"},
                                           ViewCase{"2.00", "ONLY_NEWER", "ONLY_OLDER", "1.20"}),
                         [](const auto& test) { return test.index == 0 ? std::string("Older") : std::string("Newer"); });

} // namespace
