#include "engine/BroadPhaseGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/MathUtil.h"

namespace engine {

BroadPhaseGrid::BroadPhaseGrid()
    : bucketFilling_(kBucketCount, 0), starts_(kBucketCount, 0), ends_(kBucketCount, 0) {
    usedBuckets_.reserve(kBucketCount);
    balls_.reserve(1024);
    filed_.reserve(4096);
    everywhere_.reserve(64);
    seen_.reserve(1024);
}

void BroadPhaseGrid::Clear() {
    balls_.clear();
    everywhere_.clear();
    filedRadius_ = 0.0f;
    filedLow_ = glm::vec2(std::numeric_limits<float>::infinity());
    filedHigh_ = glm::vec2(-std::numeric_limits<float>::infinity());
}

void BroadPhaseGrid::Add(std::uint32_t item, glm::vec3 center, float radius) {
    Ball ball{item, 0, false};
    // A square's width of radius at most, so a query widened by the largest never covers
    // more than a few squares more. The square is the one its centre stands on (written so
    // that NaN fails the test).
    if (radius <= kCellSize && center.x >= -kReach && center.x <= kReach && center.z >= -kReach &&
        center.z <= kReach) {
        constexpr float kPerUnit = 1.0f / kCellSize;
        ball.filed = true;
        ball.bucket = Bucket(Floor(center.x * kPerUnit), Floor(center.z * kPerUnit));
        filedRadius_ = Fmax(filedRadius_, radius);
        filedLow_ = glm::min(filedLow_, glm::vec2(center.x, center.z));
        filedHigh_ = glm::max(filedHigh_, glm::vec2(center.x, center.z));
    } else {
        everywhere_.push_back(item);
    }
    balls_.push_back(ball);
    if (item >= seen_.size()) seen_.resize(item + 1, 0u);
}

void BroadPhaseGrid::Build() {
    // A counting sort over the buckets in use: balls counted per bucket, each bucket given the
    // room its count needs, then each ball placed at its bucket's end.
    if (++filling_ == 0) {
        // The counter came round: no bucket's old number may pass for the new filling's.
        std::fill(bucketFilling_.begin(), bucketFilling_.end(), 0u);
        filling_ = 1;
    }
    usedBuckets_.clear();
    for (const Ball& ball : balls_) {
        if (!ball.filed) continue;
        if (bucketFilling_[ball.bucket] != filling_) {
            bucketFilling_[ball.bucket] = filling_;
            ends_[ball.bucket] = 0;
            usedBuckets_.push_back(ball.bucket);
        }
        ++ends_[ball.bucket];
    }
    std::uint32_t offset = 0;
    for (const std::uint32_t bucket : usedBuckets_) {
        starts_[bucket] = offset;
        offset += ends_[bucket];
        ends_[bucket] = starts_[bucket];
    }
    filed_.resize(offset);
    for (const Ball& ball : balls_) {
        if (ball.filed) filed_[ends_[ball.bucket]++] = ball.item;
    }
}

void BroadPhaseGrid::NextQuery() {
    if (++query_ == 0) {
        // The counter came round: no stamp may match a new query by accident.
        std::fill(seen_.begin(), seen_.end(), 0u);
        query_ = 1;
    }
}

}  // namespace engine
