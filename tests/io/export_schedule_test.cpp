// The glTF export's schedule: the pair of meshes, and the rules of when tangents are made and
// arrays released.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "host/io/ExportSchedule.h"
#include "host/parallel/Parallel.h"

namespace {

namespace schedule = host::io::schedule;

// The second mesh starts only once the first is prepared, on the threaded schedule and the
// serial one alike.
TEST(ExportSchedule, TheSecondOfAPairStartsOnceTheFirstIsPrepared)
{
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial" : "threaded");
        std::optional<host::SerialSteps> one_thread;
        if (serial) one_thread.emplace();
        std::atomic<bool> prepared{false};
        std::atomic<bool> second_saw_it{false};
        schedule::MakePair(
            [&](const std::function<void()>& now_prepared) {
                prepared = true;
                now_prepared();
            },
            [&] { second_saw_it = prepared.load(); });
        EXPECT_TRUE(second_saw_it);
    }
}

// A first mesh that fails before it is prepared still lets the second run, and what it threw
// comes out of the pair.
TEST(ExportSchedule, AFirstThatThrowsBeforeItIsPreparedLetsTheSecondRun)
{
    std::atomic<bool> second_ran{false};
    EXPECT_THROW(
        schedule::MakePair([](const std::function<void()>&) { throw std::runtime_error("no mesh"); }, [&] { second_ran = true; }),
        std::runtime_error);
    EXPECT_TRUE(second_ran);
}

struct ReleaseCase {
    size_t buffer_bytes, view_end, view_bytes;
    bool released;
};

class ReleaseAfterWriting : public ::testing::TestWithParam<ReleaseCase> {};

// An array is released once written where at least half its size is still to be written.
TEST_P(ReleaseAfterWriting, WhereHalfItsSizeIsStillToBeWritten)
{
    const ReleaseCase& c = GetParam();
    EXPECT_EQ(schedule::ReleaseAfterWriting(c.buffer_bytes, c.view_end, c.view_bytes), c.released);
}

INSTANTIATE_TEST_SUITE_P(Views, ReleaseAfterWriting,
                         ::testing::Values(ReleaseCase{1000, 100, 100, true}, ReleaseCase{1000, 950, 100, true},
                                           ReleaseCase{1000, 951, 100, false}, ReleaseCase{1000, 1000, 100, false},
                                           ReleaseCase{1000, 1000, 0, true}));

TEST(ExportSchedule, LargePrimitivesMakeTheirTangentsWhileTheFileIsWrittenAndLargePairsSideBySide)
{
    EXPECT_FALSE(schedule::TangentsWhileWriting(65534));
    EXPECT_TRUE(schedule::TangentsWhileWriting(65535));
    EXPECT_FALSE(schedule::MakeSideBySide(1, size_t{1} << 20));
    EXPECT_FALSE(schedule::MakeSideBySide(2, schedule::kMeshesBeside - 1));
    EXPECT_TRUE(schedule::MakeSideBySide(2, schedule::kMeshesBeside));
}

} // namespace
