#include "backend/RankingBuckets.h"

#include <bit>

namespace backend {
namespace {

constexpr uint64_t kExactLimit = uint64_t{1} << RankingBuckets::kExactBits;
constexpr int kShareBits = RankingBuckets::kExactBits - 1;

// Buckets of a score's distance from zero: exact below kExactLimit, then 2^kShareBits buckets
// for each further power of two, numbered on without a gap.
uint64_t MagnitudeBucket(uint64_t magnitude) {
    if (magnitude < kExactLimit) return magnitude;
    const int shift = std::bit_width(magnitude) - RankingBuckets::kExactBits;
    return (static_cast<uint64_t>(shift) << kShareBits) + (magnitude >> shift);
}

ScoreRange MagnitudesOf(uint64_t bucket) {
    if (bucket < kExactLimit) return {static_cast<int64_t>(bucket), static_cast<int64_t>(bucket)};
    const uint64_t shift = (bucket >> kShareBits) - 1;
    const uint64_t least = (bucket - (shift << kShareBits)) << shift;
    return {static_cast<int64_t>(least), static_cast<int64_t>(least + ((uint64_t{1} << shift) - 1))};
}

}  // namespace

// A negative score mirrors its distance from -1, so -1 sits right below 0 and the lowest 64-bit
// score has a bucket like the highest.
int64_t RankingBuckets::BucketOf(int64_t score) {
    if (score >= 0) return static_cast<int64_t>(MagnitudeBucket(static_cast<uint64_t>(score)));
    return -1 - static_cast<int64_t>(MagnitudeBucket(static_cast<uint64_t>(-1 - score)));
}

ScoreRange RankingBuckets::ScoresOf(int64_t bucket) {
    if (bucket >= 0) return MagnitudesOf(static_cast<uint64_t>(bucket));
    const ScoreRange mirrored = MagnitudesOf(static_cast<uint64_t>(-1 - bucket));
    return {-1 - mirrored.greatest, -1 - mirrored.least};
}

}  // namespace backend
