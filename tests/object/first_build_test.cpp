// What a process shows before its first build: the records' initial values. This suite has a
// process of its own, and its one test makes the process's first build.
#include <gtest/gtest.h>

#include "tests/support/InProcess.h"
#include "Otolvo.h"
#include "source/object/Tolvo.h"
#include "host/generate/Generator.h"

namespace {

TEST(FirstBuild, EnablingFollowsTheInitialRecordsAndLevelsWithoutAValueAreFour)
{
    auto g = tolvo_test::NewTolvo();
    host::SetParameter(*g, Otolvo::TREE_CONTINUOUS, false);
    host::SetParameter(*g, Otolvo::LEAF_SEGMENTS, int32_t{3});
#if TOLVO_EDITION != 120
    host::SetParameter(*g, Otolvo::ROOT_CONTINUOUS, false);
#endif

    // Nothing was built yet: the panel follows the records, not the object's container.
    EXPECT_TRUE(host::CallGetDEnabling(*g, Otolvo::TREE_MAX_DEPTH));
    EXPECT_TRUE(host::CallGetDEnabling(*g, Otolvo::TREE_BARE_LEVELS));
    EXPECT_FALSE(host::CallGetDEnabling(*g, Otolvo::LEAF_SCALE_BY_RADIUS));
#if TOLVO_EDITION != 120
    EXPECT_FALSE(host::CallGetDEnabling(*g, Otolvo::LEAF_ANGLE));
    EXPECT_FALSE(host::CallGetDEnabling(*g, Otolvo::LEAF_TWIST));
    EXPECT_TRUE(host::CallGetDEnabling(*g, Otolvo::ROOT_BARE_LEVELS));
    EXPECT_TRUE(host::CallGetDEnabling(*g, Otolvo::ROOT_MAX_DEPTH));
#endif

    host::RemoveParameter(*g, Otolvo::TREE_LEVELS);
    host::SetParameter(*g, Otolvo::TREE_BRANCHES, int32_t{0});
    host::BuildGenerator(*g);
    EXPECT_EQ(Tolvo.TREE_LEVELS, 4);
    EXPECT_FALSE(host::CallGetDEnabling(*g, Otolvo::TREE_MAX_DEPTH)) << "now the build's values";
    EXPECT_TRUE(host::CallGetDEnabling(*g, Otolvo::LEAF_SCALE_BY_RADIUS));
}

} // namespace
