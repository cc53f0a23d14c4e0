#pragma once
// Where a score falls in a board's stored counts: every 64-bit score maps to a fine bucket, and
// fine buckets gather into groups level by level, all numbered so that a higher number holds
// higher scores.
// Scores near zero get a bucket each; further out a bucket spans a fixed share of its power of
// two, so a board whose scores crowd anywhere in its range (levels, gold, experience totals)
// still keeps few entries per bucket. It is pure arithmetic: the counts themselves and the
// entries they count are RankingStore's.

#include <cstdint>

namespace backend {

struct ScoreRange {
    int64_t least = 0;
    int64_t greatest = 0;
};

class RankingBuckets {
public:
    // Scores of magnitude below 2^kExactBits have a bucket each; past that a bucket spans
    // 1/2^(kExactBits - 1) of its power of two.
    static constexpr int kExactBits = 16;
    // The counts stand in levels: level 0 is the fine buckets, and a group of level L + 1 holds
    // 2^kGroupBits groups of level L, up to kTopLevel, whose few groups span the whole 64-bit
    // range (a bucket number needs 22 bits with its sign). A rank or a page then adds up at most
    // 2^kGroupBits groups on each level instead of every bucket of a wide block.
    static constexpr int kGroupBits = 6;
    static constexpr int kTopLevel = 3;

    static int64_t BucketOf(int64_t score);
    // The group of `level` that holds the bucket (level 0: the bucket itself).
    static int64_t GroupOf(int64_t bucket, int level) { return bucket >> (level * kGroupBits); }
    // The groups one level down that a group holds, first and last.
    static int64_t FirstChildOf(int64_t group) { return group * (int64_t{1} << kGroupBits); }
    static int64_t LastChildOf(int64_t group) { return FirstChildOf(group) + (int64_t{1} << kGroupBits) - 1; }
    // The scores a bucket holds, both ends included.
    static ScoreRange ScoresOf(int64_t bucket);
};

}  // namespace backend
