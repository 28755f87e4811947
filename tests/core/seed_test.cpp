// The seed: which table of variations a build reads. Seed 0, and no seed at all, read the fixed
// table, so that every tree grows as it always has; any other seed makes a table of its own,
// the same on every platform.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

#include "tests/support/Golden.h"
#include "tests/support/MeshDigest.h"
#include "Otolvo.h"
#include "tests/support/Trees.h"
#include "source/object/Zufallszahl.h"
#include "host/generate/Generator.h"

#if TOLVO_EDITION != 120

namespace {

namespace P = Otolvo;
using tolvo_test::Digest;
using tolvo_test::InitGeneratorWith;
using tolvo_test::Params;

uint64_t DigestOf(const Params& params)
{
    auto generator = InitGeneratorWith(params);
    return Digest(host::BuildGenerator(*generator));
}

// A tree that uses every kind of variation: branch and leaf amounts, dropout, jitter, roots.
Params Varied(int32_t seed)
{
    return {{P::TREE_RND_LENGTH, TvReal(0.3)},
            {P::TREE_RND_ANGLE, TvReal(0.2)},
            {P::TREE_RND_TWIST, TvReal(0.3)},
            {P::TREE_RND_DROP, TvReal(0.25)},
            {P::LEAF_RND_DROP, TvReal(0.3)},
            {P::LEAF_SEGMENTS, 2},
            {P::ROOT_ENABLE, true},
            {P::ROOT_RND_LENGTH, TvReal(0.3)},
            {P::TREE_SEED, seed}};
}

TEST(SeededTable, IsPinnedAndReadsAsThousandthsWithinPlusMinusOne)
{
    // The numbers of a seed are part of every tree saved with it: they never change.
    struct Case {
        std::int64_t seed;
        float first[4];
    } cases[] = {
        // Worked out apart from this code, from the generator's description in Zufallszahl.h.
        {1, {0.682f, 0.819f, -0.265f, 0.262f}},
        {-1, {-0.446f, -0.958f, -0.657f, 0.626f}},
        {INT_MIN, {0.288f, -0.191f, -0.616f, 0.713f}},
    };
    for (const Case& c : cases) {
        float table[100];
        make_seeded_table(c.seed, table);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(table[i], c.first[i]) << "seed " << c.seed << " entry " << i;
        std::set<float> distinct;
        for (float z : table) {
            EXPECT_GE(z, -1.0f);
            EXPECT_LE(z, 1.0f);
            EXPECT_EQ(z, static_cast<float>(std::lround(z * 1000.0f)) / 1000.0f) << "seed " << c.seed;
            distinct.insert(z);
        }
        EXPECT_GT(distinct.size(), 90u) << "seed " << c.seed;
    }
}

TEST(SeededTable, SpreadsOverTheWholeRange)
{
    // Mean near 0, both halves used, over many seeds: no seed leans the trees to one side.
    double sum = 0;
    int below = 0, above = 0;
    for (int seed = 1; seed <= 200; ++seed) {
        float table[100];
        make_seeded_table(seed, table);
        for (float z : table) {
            sum += z;
            below += z < -0.9f;
            above += z > 0.9f;
        }
    }
    EXPECT_NEAR(sum / 20000, 0.0, 0.02);
    EXPECT_NEAR(below, 1000, 150);
    EXPECT_NEAR(above, 1000, 150);
}

TEST(Seed, ZeroAndAbsentGrowEveryReferenceTreeAlike)
{
    // The reference trees' own test holds the trees without a seed to the references.
    for (const std::string& name : tolvo_test::GoldenNames()) {
        nlohmann::json input = tolvo_test::LoadGoldenInput(name);
        if (input.value("edition", "2.00") != "2.00") continue;
        auto absent = tolvo_test::GeneratorFor(input);
        const uint64_t without = Digest(host::BuildGenerator(*absent));
        input["params"]["TREE_SEED"] = 0;
        auto zero = tolvo_test::GeneratorFor(input);
        EXPECT_EQ(Digest(host::BuildGenerator(*zero)), without) << name;
    }
}

TEST(Seed, EachSeedGrowsItsOwnTreeAndTheSameOneAgain)
{
    const uint64_t zero = DigestOf(Varied(0));
    const uint64_t one = DigestOf(Varied(1));
    const uint64_t two = DigestOf(Varied(2));
    const uint64_t negative = DigestOf(Varied(-1));
    EXPECT_NE(one, zero);
    EXPECT_NE(two, zero);
    EXPECT_NE(one, two);
    EXPECT_NE(negative, one);
    // The same seeds again, in another order: no build leaves its table to the next one.
    EXPECT_EQ(DigestOf(Varied(2)), two);
    EXPECT_EQ(DigestOf(Varied(0)), zero);
    EXPECT_EQ(DigestOf(Varied(1)), one);
    EXPECT_EQ(DigestOf(Varied(0)), zero);
}

TEST(Seed, NewObjectsStartAtZero)
{
    auto generator = InitGeneratorWith({});
    EXPECT_EQ(generator->container().GetLong(P::TREE_SEED, -1), 0);
}

} // namespace

#endif
