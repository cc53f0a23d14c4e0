/*
 * Checks the arithmetic that places a 64-bit score in a numbered bucket and gathers buckets into
 * groups of 64 per level. Worked cases pin the numbers, then a sweep over neighbouring buckets
 * checks that the ranges join up and that both ends of a range map back to its bucket. No database
 * is involved.
 */
#include "backend/RankingBuckets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using backend::RankingBuckets;

constexpr int64_t kLowest = std::numeric_limits<int64_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();

TEST(RankingBucketsTest, ScoresMapToWorkedBucketsAndRanges) {
    struct Case {
        int64_t score;
        int64_t bucket;
        int64_t least;
        int64_t greatest;
    };
    // Exact below 2^16; then 2^15 buckets per power of two: 65536..65537 share one, a bucket
    // at 2^17 spans 4 scores, the top one 2^47. Negative scores mirror around -1.
    const Case cases[] = {
        {0, 0, 0, 0},
        {-1, -1, -1, -1},
        {65535, 65535, 65535, 65535},
        {65536, 65536, 65536, 65537},
        {65537, 65536, 65536, 65537},
        {131072, 98304, 131072, 131075},
        {-65537, -65537, -65538, -65537},
        {kHighest, 1605631, kHighest - ((int64_t{1} << 47) - 1), kHighest},
        {kLowest, -1605632, kLowest, kLowest + ((int64_t{1} << 47) - 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(RankingBuckets::BucketOf(c.score), c.bucket);
        EXPECT_EQ(RankingBuckets::ScoresOf(c.bucket).least, c.least);
        EXPECT_EQ(RankingBuckets::ScoresOf(c.bucket).greatest, c.greatest);
    }
}

TEST(RankingBucketsTest, NeighbouringBucketsMeetWithoutGapOrOverlap) {
    // Around zero, the exact limit, each change of width and both ends of the 64-bit range.
    const int64_t around[] = {-1605632, -98305, -65537, -1, 0, 65535, 98303, 98304, 1000000, 1605630};
    for (const int64_t first : around) {
        // Stops at 1605630 because the body also reads bucket + 1, and 1605631 is the last bucket.
        // That also keeps here.greatest + 1 from overflowing.
        for (int64_t bucket = first - 3; bucket <= first + 3 && bucket < 1605631; ++bucket) {
            if (bucket < -1605632) continue;
            SCOPED_TRACE(bucket);
            const auto here = RankingBuckets::ScoresOf(bucket);
            const auto next = RankingBuckets::ScoresOf(bucket + 1);
            EXPECT_LE(here.least, here.greatest);
            EXPECT_EQ(here.greatest + 1, next.least);
            EXPECT_EQ(RankingBuckets::BucketOf(here.least), bucket);
            EXPECT_EQ(RankingBuckets::BucketOf(here.greatest), bucket);
        }
    }
}

TEST(RankingBucketsTest, GroupsHoldSixtyFourOfTheLevelBelowOnEitherSideOfZero) {
    struct Case {
        int64_t bucket;
        int level;
        int64_t group;
    };
    // A group is the bucket divided by 64 to the power of the level, rounded down rather than
    // towards zero. So -65 at level 1 is in group -2, and 1605631 / 262144 gives 6 while -1605632
    // / 262144 gives -7.
    const Case cases[] = {
        {0, 0, 0},   {63, 1, 0},    {64, 1, 1},         {-1, 1, -1},        {-64, 1, -1},
        {-65, 1, -2}, {4095, 2, 0}, {4096, 2, 1},       {262143, 3, 0},     {262144, 3, 1},
        {-262144, 3, -1}, {-262145, 3, -2}, {1605631, 3, 6}, {-1605632, 3, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bucket);
        EXPECT_EQ(RankingBuckets::GroupOf(c.bucket, c.level), c.group);
    }
    // The children of group g run from 64 * g to 64 * g + 63, so group -1 ends at -1 and group 0
    // starts right after it.
    EXPECT_EQ(RankingBuckets::FirstChildOf(-1), -64);
    EXPECT_EQ(RankingBuckets::LastChildOf(-1), -1);
    EXPECT_EQ(RankingBuckets::FirstChildOf(1), 64);
    EXPECT_EQ(RankingBuckets::LastChildOf(1), 127);
}

}  // namespace
