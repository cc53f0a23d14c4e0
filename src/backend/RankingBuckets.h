#pragma once
// Where a score falls in a board's stored counts: every 64-bit score maps to a fine bucket, and
// fine buckets group into blocks, both numbered so that a higher number holds higher scores.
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
    // Fine buckets per block, as a power of two: own ranks sum the blocks ahead and the fine
    // buckets ahead inside their own block, so the two stay of a size.
    static constexpr int kBlockBits = 11;

    static int64_t BucketOf(int64_t score);
    static int64_t BlockOf(int64_t bucket) { return bucket >> kBlockBits; }
    // The fine buckets of a block, first and last.
    static int64_t FirstBucketOf(int64_t block) { return block * (int64_t{1} << kBlockBits); }
    static int64_t LastBucketOf(int64_t block) { return FirstBucketOf(block) + (int64_t{1} << kBlockBits) - 1; }
    // The scores a bucket holds, both ends included.
    static ScoreRange ScoresOf(int64_t bucket);
};

}  // namespace backend
